/*
 * Simulates a host gateway with a single characteristic: a written request starts with a command
 * byte, and the answer comes back as a notification on the same characteristic. The profile
 * creates a SimulatedHostGateway from the device's options and attaches it; received() then works
 * on the settings record and the bound slots, and answer() sends the result or holds it back as
 * the scripted faults demand. State is kept in its wire form, so it can be stored and returned
 * without conversion. The gateway has to be owned by a shared_ptr, because the write handler
 * refers to it through a weak pointer.
 */
#include "platform/ble/simulated/profiles/host_gateway_profile.h"

#include "platform/ble/simulated/simulated_peripheral.h"

#include <QBluetoothAddress>
#include <QDebug>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

    const BleUuid kHostService = BleUuid::parse(QStringLiteral("f7a700a3-450e-4a12-9f95-3c2567b8fbd7"));
    const BleUuid kHostCharacteristic = BleUuid::parse(QStringLiteral("ce4cb010-96bc-40e9-9050-7db7f17cd7dd"));

    constexpr int kSaveSettings = 0x01;
    constexpr int kReadSettings = 0x02;
    constexpr int kBindDevice = 0x03;
    constexpr int kClearBoundDevices = 0x05;
    constexpr int kReadBoundDevices = 0x06;
    constexpr int kReboot = 0x08;
    constexpr int kRecordSize = 6;
    constexpr int kAddressSize = 6;
    constexpr int kModeCount = 2; // wire bytes 0 (LLC) and 1 (ModBus)

    const QStringList kOptionKeys{QStringLiteral("name"), QStringLiteral("baudRate"), QStringLiteral("mode"),
        QStringLiteral("slaveId"), QStringLiteral("slots"), QStringLiteral("boundDevices"), QStringLiteral("baudRates"),
        QStringLiteral("answer"), QStringLiteral("faults")};
    const QString kAnswerAfter = QStringLiteral("afterWriteResponse");
    const QString kAnswerWith = QStringLiteral("withWriteResponse");
    const QStringList kFaultKeys{QStringLiteral("noAnswer"), QStringLiteral("silentCommands"),
        QStringLiteral("emptyAnswers"), QStringLiteral("settingsRecordLength"), QStringLiteral("modeByte"),
        QStringLiteral("missingService"), QStringLiteral("missingCharacteristic"), QStringLiteral("notificationsFail")};

    void warnAboutUnknownKeys(const QJsonObject& object, const QStringList& known, const QString& where)
    {
        for (const QString& key : object.keys()) {
            if (!known.contains(key)) {
                qWarning().noquote() << QStringLiteral("demo radio: %1 has no option \"%2\" (known: %3); it is ignored")
                                            .arg(where, key, known.join(QStringLiteral(", ")));
            }
        }
    }

    // True when `number` is a whole number within [low, high]. The range is checked before anything
    // converts the number, so a value of the file beyond what an integer holds is refused, not
    // converted.
    bool isWholeWithin(double number, qint64 low, qint64 high)
    {
        // NaN fails the comparisons and is refused as well.
        return number >= double(low) && number <= double(high) && number == std::trunc(number);
    }

    // an option that must be a whole number within [low, high]; a warning and the default otherwise
    qint64 wholeOption(const QJsonObject& object, const QString& key, qint64 fallback, qint64 low, qint64 high)
    {
        const QJsonValue value = object.value(key);
        // A missing option is normal and stays silent. One that is present with a wrong type, null
        // included, goes on to the warning.
        if (value.isUndefined()) {
            return fallback;
        }
        const double number = value.toDouble(double(low) - 1.0);
        if (!value.isDouble() || !isWholeWithin(number, low, high)) {
            qWarning().noquote() << QStringLiteral(
                "demo radio: host gateway option \"%1\" must be a whole number from %2 "
                "to %3; %4 is used")
                                        .arg(key)
                                        .arg(low)
                                        .arg(high)
                                        .arg(fallback);
            return fallback;
        }
        return qint64(number);
    }

    QByteArray slotFromMac(const QJsonValue& value)
    {
        const QString text = value.toString().trimmed();
        // A value that is not a string also reads as empty text here, so it gives a free slot
        // without a warning.
        if (text.isEmpty()) {
            return QByteArray(kAddressSize, '\0');
        }
        const QBluetoothAddress address(text);
        if (address.isNull()) {
            qWarning().noquote() << QStringLiteral("demo radio: host gateway bound device \"%1\" is not a MAC address; "
                                                   "its slot stays empty")
                                        .arg(text);
            return QByteArray(kAddressSize, '\0');
        }
        QByteArray slot(kAddressSize, '\0');
        // The text has the most significant octet first and the slot has it last:
        // 11:22:33:44:55:66 is stored as 66 55 44 33 22 11.
        const quint64 bits = address.toUInt64();
        for (int i = 0; i < kAddressSize; ++i) {
            slot[i] = char((bits >> (8 * i)) & 0xff); // least significant octet first
        }
        return slot;
    }

    // Six zero bytes are the mark of a free slot. Binding, clearing and listing all rely on it,
    // and no separate flag is kept.
    bool isEmptySlot(const QByteArray& slot)
    {
        return std::all_of(slot.cbegin(), slot.cend(), [](char byte) { return byte == '\0'; });
    }

    // The rate is in the first four bytes, lowest first: 00 C2 01 00 gives 115200. The uint8 cast
    // keeps a byte such as C2 from being extended with its sign, and the 64-bit result holds the
    // highest rate, 4294967295. The record must have at least four bytes.
    qint64 recordBaudRate(const QByteArray& record)
    {
        qint64 baudRate = 0;
        for (int i = 0; i < 4; ++i) {
            baudRate |= qint64(std::uint8_t(record.at(i))) << (8 * i);
        }
        return baudRate;
    }

    class HostGatewayProfile final : public SimulatedProfile {
    public:
        HostGatewayProfile(std::shared_ptr<SimulatedHostGateways> gateways, QJsonObject options)
            : m_gateways(std::move(gateways))
            , m_options(std::move(options))
        {
        }

        void install(SimulatedPeripheral& device) override
        {
            m_gateway = m_gateways->gatewayFor(device.remoteId(), m_options);
            m_gateway->attach(device);
        }

        // Brings the GATT table up to date on each new connection, so faults changed between two
        // links show on the next one.
        void linkUp(SimulatedPeripheral&) override
        {
            if (m_gateway)
                m_gateway->updateGatt();
        }

    private:
        std::shared_ptr<SimulatedHostGateways> m_gateways;
        QJsonObject m_options;
        std::shared_ptr<SimulatedHostGateway> m_gateway;
    };

} // namespace

const QList<qint64> SimulatedHostGateway::kDefaultBaudRates{9600, 19200, 38400, 57600, 115200};

// Builds the gateway's starting state from the scenario's options. A numeric option that cannot be
// used costs a warning and gives way to its default, so a mistake in the file does not keep the
// device from appearing.
SimulatedHostGateway::SimulatedHostGateway(const QJsonObject& options)
{
    warnAboutUnknownKeys(options, kOptionKeys, QStringLiteral("the host gateway"));
    const qint64 baudRate = wholeOption(options, QStringLiteral("baudRate"), 115200, 0, 0xffffffffLL);
    settingsRecord = QByteArray(kRecordSize, '\0');
    // Bytes 0 to 3 are the rate, lowest first, byte 4 is the mode and byte 5 the slave id. The
    // defaults give 00 C2 01 00 01 01. The mode may be any byte here, although a client can save
    // only 0 or 1.
    for (int i = 0; i < 4; ++i) {
        settingsRecord[i] = char((baudRate >> (8 * i)) & 0xff);
    }
    settingsRecord[4] = char(wholeOption(options, QStringLiteral("mode"), 1, 0, 255));
    settingsRecord[5] = char(wholeOption(options, QStringLiteral("slaveId"), 1, 0, 255));

    baudRates = kDefaultBaudRates;
    if (options.contains(QStringLiteral("baudRates"))) {
        const QJsonValue rates = options.value(QStringLiteral("baudRates"));
        QList<qint64> accepted;
        for (const QJsonValue rate : rates.toArray()) {
            const double number = rate.toDouble(-1.0);
            if (rate.isDouble() && isWholeWithin(number, 1, 0xffffffffLL)) {
                accepted.append(qint64(number));
            }
        }
        // One bad entry leaves `accepted` shorter than the list, and then the whole list is turned
        // down. An empty list passes, which leaves the gateway's own rate, added below, as the
        // only one it takes.
        if (!rates.isArray() || accepted.size() != rates.toArray().size()) {
            qWarning().noquote() << QStringLiteral(
                "demo radio: host gateway option \"baudRates\" must be a list of whole "
                "numbers from 1 to 4294967295; the default rates are used");
        } else {
            baudRates = accepted;
        }
    }
    if (!baudRates.contains(baudRate)) {
        baudRates.append(baudRate); // it holds that rate, so it takes it again
    }

    const QString answer = options.value(QStringLiteral("answer")).toString(kAnswerAfter);
    if (answer == kAnswerWith) {
        answerTiming = SimulatedHostAnswerTiming::WithWriteResponse;
    } else if (answer != kAnswerAfter) {
        qWarning().noquote() << QStringLiteral("demo radio: host gateway option \"answer\" is \"%1\" or \"%2\", not "
                                               "\"%3\"; \"%1\" is used")
                                    .arg(kAnswerAfter, kAnswerWith, answer);
    }

    const int slotCount = int(wholeOption(options, QStringLiteral("slots"), kDefaultSlots, 1, 40));
    const QJsonArray bound = options.value(QStringLiteral("boundDevices")).toArray();
    if (bound.size() > slotCount) {
        qWarning().noquote() << QStringLiteral("demo radio: the host gateway has %1 slots; the bound devices after the "
                                               "%1th are dropped")
                                    .arg(slotCount);
    }
    // Each slot gets its six bytes, used or not. An address that cannot be read costs only its own
    // slot, and the devices after it keep their positions.
    for (int i = 0; i < slotCount; ++i) {
        boundSlots.append(i < bound.size() ? slotFromMac(bound.at(i)) : QByteArray(kAddressSize, '\0'));
    }

    const QJsonObject scripted = options.value(QStringLiteral("faults")).toObject();
    warnAboutUnknownKeys(scripted, kFaultKeys, QStringLiteral("the host gateway's faults"));
    faults.noAnswer = scripted.value(QStringLiteral("noAnswer")).toBool();
    for (const QJsonValue command : scripted.value(QStringLiteral("silentCommands")).toArray()) {
        faults.silentCommands.insert(command.toInt());
    }
    faults.emptyAnswers = scripted.value(QStringLiteral("emptyAnswers")).toBool();
    // The fault can shorten the record in the answer but not lengthen it; the full six bytes mean
    // no fault.
    faults.settingsRecordLength
        = int(wholeOption(scripted, QStringLiteral("settingsRecordLength"), kRecordSize, 0, kRecordSize));
    // -1 means that the stored mode is sent. A separate value is needed because 0 is itself a mode
    // that a scenario may want to force.
    faults.modeByte = int(wholeOption(scripted, QStringLiteral("modeByte"), -1, -1, 255));
    faults.missingService = scripted.value(QStringLiteral("missingService")).toBool();
    faults.missingCharacteristic = scripted.value(QStringLiteral("missingCharacteristic")).toBool();
    faults.notificationsFail = scripted.value(QStringLiteral("notificationsFail")).toBool();
}

QList<int> SimulatedHostGateway::commands() const
{
    QList<int> result;
    // An empty request counts as -1, so the result lines up with `requests` entry by entry.
    for (const QByteArray& request : requests) {
        result.append(request.isEmpty() ? -1 : int(std::uint8_t(request.at(0))));
    }
    return result;
}

// Lists the bound devices as address texts. Free slots are left out, so a position in the list is
// not a slot number.
QStringList SimulatedHostGateway::boundMacs() const
{
    QStringList macs;
    for (const QByteArray& slot : boundSlots) {
        if (isEmptySlot(slot))
            continue;
        // Undoes the byte order of slotFromMac(): the first byte of the slot becomes the last
        // group of the text.
        quint64 bits = 0;
        for (int i = 0; i < kAddressSize; ++i) {
            bits |= quint64(std::uint8_t(slot.at(i))) << (8 * i);
        }
        macs << QBluetoothAddress(bits).toString();
    }
    return macs;
}

// Has to run before requests can be answered, since answer() sends through the device remembered
// here.
void SimulatedHostGateway::attach(SimulatedPeripheral& device)
{
    m_device = &device;
    updateGatt();
}

// Adds what the device still lacks, so it can run on attach and again on each link without
// creating duplicates. The two "missing" faults only hold back additions; a service or
// characteristic that is already there stays.
void SimulatedHostGateway::updateGatt()
{
    SimulatedPeripheral* device = m_device;
    if (device == nullptr || faults.missingService) {
        return;
    }
    if (device->service(kHostService) == nullptr) {
        device->addService(kHostService);
    }
    if (faults.missingCharacteristic) {
        return;
    }
    if (device->characteristic(kHostService, kHostCharacteristic) == nullptr) {
        SimulatedCharacteristic characteristic;
        characteristic.uuid = kHostCharacteristic;
        characteristic.properties.uuid = kHostCharacteristic;
        characteristic.properties.canWrite = true;
        // The device stores this handler, and a strong reference would tie the gateway's life to
        // the device. Once the gateway is gone, a write is accepted and has no effect.
        std::weak_ptr<SimulatedHostGateway> weak = weak_from_this();
        characteristic.onWrite = [weak](const QByteArray& value, bool) {
            if (auto gateway = weak.lock())
                gateway->received(value);
        };
        device->addCharacteristic(kHostService, std::move(characteristic));
    }
    // Set on each call and not just at creation, so `notificationsFail` can be switched in both
    // directions between links.
    device->characteristic(kHostService, kHostCharacteristic)->properties.canNotify = !faults.notificationsFail;
}

void SimulatedHostGateway::received(const QByteArray& value)
{
    // Logged before any check, so malformed, unknown and unanswered requests show up in the record
    // too.
    requests.append(value);
    if (value.isEmpty()) {
        throw SimulatedGattError(
            att::kInvalidAttributeLength, QStringLiteral("a request holds at least the command byte"));
    }
    const int command = std::uint8_t(value.at(0));
    const QByteArray data = value.mid(1);
    // Throws on a wrong length, which fails the write itself. Each command calls it first, so a
    // malformed request neither changes the state nor gets an answer.
    const auto needLength = [&data](int length, const char* what) {
        if (data.size() != length) {
            throw SimulatedGattError(att::kInvalidAttributeLength,
                QStringLiteral("%1 takes %2 bytes, not %3").arg(QLatin1String(what)).arg(length).arg(data.size()));
        }
    };
    switch (command) {
    case kSaveSettings:
        // The fixed length also keeps the stored record at six bytes, which reading it back relies
        // on. Of its fields, the rate and the mode are checked; the slave id is taken as it comes.
        needLength(kRecordSize, "save settings");
        // a record it cannot apply is answered all the same and leaves the stored one as it was
        if (baudRates.contains(recordBaudRate(data)) && int(std::uint8_t(data.at(4))) < kModeCount) {
            settingsRecord = data;
        }
        answer(command, QByteArray(1, char(command)));
        break;
    case kReadSettings: {
        needLength(0, "read settings");
        // The faults alter this copy, so the stored settings stay intact for a later read without
        // them.
        QByteArray record = settingsRecord;
        if (faults.modeByte >= 0)
            record[4] = char(faults.modeByte);
        // Shortened only after the mode byte is replaced, because that byte must still exist. With
        // a length of 4 the client gets the command byte and the rate alone.
        record.truncate(std::clamp(faults.settingsRecordLength, 0, kRecordSize));
        answer(command, QByteArray(1, char(command)) + record);
        break;
    }
    case kBindDevice: {
        needLength(kAddressSize, "bind");
        // with every slot taken nothing is bound, and the answer is the same
        const auto free = std::find_if(boundSlots.begin(), boundSlots.end(), isEmptySlot);
        if (free != boundSlots.end()) {
            *free = data;
        }
        answer(command, QByteArray(1, char(command)));
        break;
    }
    case kClearBoundDevices:
        needLength(0, "clear");
        // The slots are zeroed in place and not removed, so their number and size stay the same.
        for (QByteArray& slot : boundSlots)
            slot.fill('\0');
        answer(command, QByteArray(1, char(command)));
        break;
    case kReadBoundDevices:
        needLength(0, "read bound devices");
        // Free slots are sent as zeros, which makes the length depend on the slot count alone: ten
        // slots give 1 + 60 bytes.
        answer(command, QByteArray(1, char(command)) + boundSlots.join());
        break;
    case kReboot: {
        needLength(0, "reboot");
        // The restart is counted and the link dropped even when a fault holds back the answer.
        // Settings and bound devices survive it.
        ++reboots;
        answer(command, QByteArray(1, char(command)));
        QPointer<SimulatedPeripheral> device = m_device;
        if (device) {
            // the answer goes out first; the restart then drops the link
            const int answerDelayMs = device->config().latency.gattMs + device->faults().responseDelayMs;
            // The delay starts from the moment the answer is due and not from the write, so slow
            // scripted responses do not lose their answer to the restart. The guarded pointer
            // covers a device removed in the meantime.
            device->after(answerDelayMs + kRebootDelayMs, [device] {
                if (device)
                    device->takeLinkDown();
            });
        }
        break;
    }
    default:
        // unknown commands go unanswered
        break;
    }
}

void SimulatedHostGateway::answer(int command, QByteArray value)
{
    // By now the command has done its work, so a silenced one still changes the state; the client
    // just does not hear of it.
    if (faults.noAnswer || faults.silentCommands.contains(command) || !m_device) {
        return;
    }
    // An empty notification is still sent, which is a different case for the client than no answer
    // at all.
    if (faults.emptyAnswers) {
        value.clear();
    }
    // called from the write handler, so a notification sent now precedes the write response
    if (answerTiming == SimulatedHostAnswerTiming::WithWriteResponse) {
        m_device->notifyNow(kHostService, kHostCharacteristic, value);
    } else {
        m_device->notify(kHostService, kHostCharacteristic, value);
    }
}

std::shared_ptr<SimulatedHostGateway> SimulatedHostGateways::gatewayFor(
    const QString& address, const QJsonObject& options)
{
    // A new gateway is made on each call and replaces the one listed for the address, so
    // installing the profile again starts from the options afresh. Whoever still holds the former
    // gateway keeps it, but lookups no longer give it.
    auto gateway = std::make_shared<SimulatedHostGateway>(options);
    m_gateways.insert(address, gateway);
    return gateway;
}

std::shared_ptr<SimulatedHostGateways> registerHostGatewayProfile(SimulatedProfileRegistry& registry)
{
    // Shared between the factory and the caller, so a test can reach the gateways that the
    // profiles create later.
    auto gateways = std::make_shared<SimulatedHostGateways>();
    registry.add(kHostGatewayProfile,
        [gateways](const QJsonObject& options) { return std::make_unique<HostGatewayProfile>(gateways, options); });
    return gateways;
}

} // namespace korvane
