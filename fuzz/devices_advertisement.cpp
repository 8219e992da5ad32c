// libFuzzer target: advertisements from the air, as the scanner receives them. The input is a
// run of packets; each is taken in by the scanner (manufacturer data merged across packets,
// devices admitted by the white-list rules), then the scanner's results go through the device
// list (decoder, hardware definitions of the shipped devices configuration, clearing of hidden
// readings) as one snapshot.
//
// Packet layout (an input that ends inside a packet ends the run):
//   byte 0   bits 0-1: which of four addresses sends it (one matches the configuration's
//            MAC pattern); bits 2-3: platform name (none, the host name, another name, the
//            host name in lower case); bits 4-6: number of manufacturer-data entries
//   byte 1   RSSI (signed)
//   entries  one byte choosing the company: 0 the maker's, 1 iBeacon, 2 the next two bytes
//            (big-endian), anything else its own value; one length byte; the payload
// fuzz-links: korvane_device
#include "app/constants/white_list_rules.h"
#include "app/features/device/data/decoder/bytes_protocol_decoder.h"
#include "app/features/device/data/hw_definitions/hw_definitions.h"
#include "app/features/device/data/mapper/device_mapper.h"
#include "app/features/device/data/repository/devices_mixer.h"
#include "app/features/device/data/scanner/local_bluetooth_scanner.h"
#include "platform/ble/simulated/simulated_ble_central.h"

#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace korvane;

namespace {

const QString kAddresses[] = {QStringLiteral("D4:3A:2C:10:00:01"), QStringLiteral("D4:3A:2C:10:00:02"),
    QStringLiteral("C8:FD:19:00:00:07"), QStringLiteral("00:00:00:00:00:00")};
const QString kNames[] = {QString(), kKorvaneHostName, QStringLiteral("TH-1"), kKorvaneHostName.toLower()};

std::shared_ptr<const DeviceMapper> mapper()
{
    static const auto instance = [] {
        QFile file(QStringLiteral(KORVANE_SOURCE_DIR "/assets/devices_config.json"));
        if (!file.open(QIODevice::ReadOnly)) {
            std::abort();
        }
        return std::make_shared<const DeviceMapper>(hwDefenitionsFromString(QString::fromUtf8(file.readAll())));
    }();
    return instance;
}

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    bool atEnd() const { return m_at >= m_size; }
    std::optional<std::uint8_t> byte()
    {
        if (atEnd())
            return std::nullopt;
        return m_data[m_at++];
    }
    std::optional<QByteArray> bytes(std::size_t count)
    {
        if (m_size - m_at < count)
            return std::nullopt;
        QByteArray taken(reinterpret_cast<const char*>(m_data + m_at), qsizetype(count));
        m_at += count;
        return taken;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

std::optional<BleScanResult> nextPacket(Input& input)
{
    const auto header = input.byte();
    const auto rssi = input.byte();
    if (!header || !rssi)
        return std::nullopt;
    BleScanResult result;
    result.peripheral.remoteId = kAddresses[*header & 0x03];
    result.peripheral.platformName = kNames[(*header >> 2) & 0x03];
    result.rssi = std::int8_t(*rssi);
    result.timeStampMicros = 1'700'000'000'000'000;
    for (int entry = (*header >> 4) & 0x07; entry > 0; --entry) {
        const auto choice = input.byte();
        if (!choice)
            return std::nullopt;
        std::uint16_t company = *choice;
        if (*choice == 0) {
            company = kKorvaneCompanyId;
        } else if (*choice == 1) {
            company = kIBeaconCompanyId;
        } else if (*choice == 2) {
            const auto id = input.bytes(2);
            if (!id)
                return std::nullopt;
            company = std::uint16_t((std::uint8_t(id->at(0)) << 8) | std::uint8_t(id->at(1)));
        }
        const auto length = input.byte();
        if (!length)
            return std::nullopt;
        const auto payload = input.bytes(*length);
        if (!payload)
            return std::nullopt;
        result.advertisement.manufacturerData.insert(company, *payload);
    }
    return result;
}

// The decoder yields exactly the fields that fit into the payload.
void checkDecoder(std::uint16_t company, const QByteArray& payload)
{
    const ProtocolConfig& configuration = protocolConfigForCompany(company);
    const FieldMap fields = BytesProtocolDecoder(configuration).decode(payload);
    for (const FieldConfig& field : configuration) {
        if (fields.contains(field.fieldName) != (field.offset + field.length <= payload.size())) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto central = std::make_shared<SimulatedBleCentral>(SimulatedScenario{});
    LocalBluetoothScanner scanner(central);
    Input input(data, size);
    std::int64_t now = 1'700'000'000'000'000;
    while (const auto packet = nextPacket(input)) {
        for (auto it = packet->advertisement.manufacturerData.cbegin();
             it != packet->advertisement.manufacturerData.cend(); ++it) {
            checkDecoder(it.key(), it.value());
        }
        const bool admitted = korvaneWhiteListRule(*packet);
        const bool known = scanner.findScanResult(packet->peripheral.remoteId).has_value();
        scanner.ingestAdvertisement(*packet, now);
        now += 100'000;
        // an admitted packet is in the cache, whatever came before
        if (admitted && !scanner.findScanResult(packet->peripheral.remoteId)) {
            std::abort();
        }
        // a device once admitted stays
        if (known && !scanner.findScanResult(packet->peripheral.remoteId)) {
            std::abort();
        }
    }

    QList<BleScanResult> snapshot;
    for (const QString& address : kAddresses) {
        if (auto result = scanner.findScanResult(address)) {
            snapshot.append(std::move(*result));
        }
    }
    DevicesMixer mixer(mapper());
    mixer.putAllResults(snapshot);
    // every result of the snapshot maps to a device (the shipped patterns are valid)
    if (mixer.lastDevices().size() != snapshot.size()) {
        std::abort();
    }
    return 0;
}
