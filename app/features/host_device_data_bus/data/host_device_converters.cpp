/*
 * Translates between the settings and sensor addresses of the domain and the bytes of the host
 * protocol. The converters keep no state: a request is a command byte with its data, and an answer
 * is read at fixed offsets. Settings that do not fit are refused before a request exists.
 */
#include "app/features/host_device_data_bus/data/host_device_converters.h"

#include "base/helpers/byte_helper.h"

#include <limits>

namespace korvane {

HostRequest HostDeviceSettingsConverter::toRequest(const HostDeviceSettings& settings) const
{
    // The record has four bytes for the rate; 4294967296 would need a fifth.
    if (settings.baudRate < 0 || settings.baudRate > std::int64_t(std::numeric_limits<std::uint32_t>::max())) {
        throw std::out_of_range(QStringLiteral("The baud rate %1 does not fit the settings record (0 to 4294967295)")
                                    .arg(settings.baudRate)
                                    .toStdString());
    }
    if (settings.slaveId < 0 || settings.slaveId > 0xff) {
        throw std::out_of_range(QStringLiteral("The slave id %1 does not fit the settings record (0 to 255)")
                                    .arg(settings.slaveId)
                                    .toStdString());
    }
    // The order of the appends is the record's layout and must match the offsets in
    // fromResponse().
    QByteArray data = ByteHelper::int32toBytes(settings.baudRate);
    data.append(ByteHelper::int8toBytes(int(settings.mode)));
    data.append(ByteHelper::int8toBytes(settings.slaveId));
    return HostRequest(host_command::kSaveSettings, data);
}

HostDeviceSettings HostDeviceSettingsConverter::fromResponse(const HostResponse& response) const
{
    const QByteArray& data = response.data();
    if (data.size() < kRecordSize) {
        throw HostResponseFormatError("Invalid settings data: insufficient data length");
    }
    // Goes through uint8_t first, because char may be signed: 0xC2 would otherwise widen to
    // 0xFFFFFFC2 and spoil the higher bytes.
    const auto byte = [&data](int index) { return std::uint32_t(std::uint8_t(data.at(index))); };
    HostDeviceSettings settings;
    // The bytes 00 C2 01 00 give 49664 + 65536 = 115200. They are joined as unsigned and widened
    // afterwards, so a rate with the top bit set stays positive.
    settings.baudRate = std::int64_t(byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24));
    const auto mode = hostDeviceModeFromIndex(int(byte(4)));
    if (!mode) {
        throw HostResponseFormatError(QStringLiteral("Invalid settings data: mode byte %1 is not 0 (LLC) or 1 (ModBus)")
                                          .arg(byte(4))
                                          .toStdString());
    }
    settings.mode = *mode;
    settings.slaveId = int(byte(5));
    return settings;
}

HostRequest HostDeviceBdaConverter::toBoundDeviceRequest(const Bda& bda) const
{
    return HostRequest(host_command::kBindDevice, bda.toWire());
}

QList<Bda> HostDeviceBdaConverter::fromResponse(const HostResponse& response) const
{
    const QByteArray& data = response.data();
    QList<Bda> devices;
    // With 14 bytes the entries start at 0 and 6; at 12 the end would be 18, so the last two bytes
    // are left out.
    for (qsizetype at = 0; at + kEntrySize <= data.size(); at += kEntrySize) {
        const QByteArray entry = data.mid(at, kEntrySize);
        if (entry.count('\0') != kEntrySize) {
            devices.append(Bda::fromWire(entry));
        }
    }
    return devices;
}

} // namespace korvane
