/*
 * Gives simulated peripherals the GATT side of two firmware update protocols, Silicon Labs OTA and
 * Nordic DFU, and checks uploaded GBL images. Characteristic writes change a target object, and
 * delayed calls then drop the link as a restarting device would. The targets are kept by device
 * address in one object that the profiles share with the caller of the registration, so a test can
 * script and inspect them. A Nordic device is two peripherals at neighbouring addresses,
 * application and bootloader, which work on one target and hand over to each other by being
 * switched on and off.
 */
#include "platform/ble/simulated/profiles/firmware_profiles.h"

#include "platform/ble/simulated/simulated_ble_central.h"
#include "platform/ble/simulated/simulated_peripheral.h"

#include <QPointer>

#include <zlib.h>

namespace korvane {

namespace {

    const BleUuid& otaService()
    {
        static const BleUuid uuid = BleUuid::parse(QStringLiteral("1d14d6ee-fd63-4fa1-bfa4-8f47b42119f0"));
        return uuid;
    }
    const BleUuid& otaControl()
    {
        static const BleUuid uuid = BleUuid::parse(QStringLiteral("f7bf3564-fb6d-4e53-88a4-5e37e0326063"));
        return uuid;
    }
    const BleUuid& otaData()
    {
        static const BleUuid uuid = BleUuid::parse(QStringLiteral("984227f3-34fc-4045-a5d0-2c581f81a153"));
        return uuid;
    }
    const BleUuid& dfuService()
    {
        static const BleUuid uuid = BleUuid::fromShort(0xFE59);
        return uuid;
    }
    const BleUuid& dfuControlPoint()
    {
        static const BleUuid uuid = BleUuid::parse(QStringLiteral("8ec90001-f315-4f60-9fb8-838830daea50"));
        return uuid;
    }
    const BleUuid& dfuPacket()
    {
        static const BleUuid uuid = BleUuid::parse(QStringLiteral("8ec90002-f315-4f60-9fb8-838830daea50"));
        return uuid;
    }
    const BleUuid& dfuButtonless()
    {
        static const BleUuid uuid = BleUuid::parse(QStringLiteral("8ec90003-f315-4f60-9fb8-838830daea50"));
        return uuid;
    }

    // the OTA loader's refusal of a bad image, answered to the write of the end command (an
    // application error of the control characteristic)
    constexpr int kImageRefused = 0x80;
    // how long a device takes to restart after an update or a reboot command (scenario time)
    constexpr int kRestartMs = 100;

    // "AA:BB:CC:DD:EE:FF" with its last byte moved by `delta`, wrapping within that byte (the
    // bootloader of a device advertises at the application's address with the last byte
    // incremented: …:00:FF becomes …:00:00); the text itself when it is not an address
    QString offsetAddress(const QString& address, int delta)
    {
        const QStringList groups = address.split(u':');
        if (groups.size() != 6)
            return address;
        quint64 value = 0;
        for (const QString& group : groups)
            value = (value << 8) | group.toUInt(nullptr, 16);
        // Only the low byte takes part, without a carry into its neighbour. A negative delta
        // becomes a large unsigned number whose low byte still subtracts: with -1, 0x10 gives 0x0F
        // and 0x00 gives 0xFF. Moving by 1 and then by -1 therefore leads back to the first
        // address.
        value = (value & ~quint64(0xFF)) | ((value + quint64(qint64(delta))) & 0xFF);
        QStringList next;
        // The groups come out in upper case with two digits, whatever the input looked like.
        // Targets are looked up by the exact address text, so an application's own id has to be in
        // this form for its bootloader to find the same target.
        for (int shift = 40; shift >= 0; shift -= 8) {
            next.append(QStringLiteral("%1").arg((value >> shift) & 0xFF, 2, 16, QLatin1Char('0')).toUpper());
        }
        return next.join(u':');
    }

    // The flags are positional: (true, false, false, true) is a characteristic that is written
    // with response and answers by indication.
    BleCharacteristic properties(bool write, bool writeWithoutResponse, bool notify, bool indicate)
    {
        BleCharacteristic p;
        p.canWrite = write;
        p.canWriteWithoutResponse = writeWithoutResponse;
        p.canNotify = notify;
        p.canIndicate = indicate;
        return p;
    }

    // The device side of a Silicon Labs update. A control characteristic takes one-byte commands
    // whose meaning depends on the target's mode, and a data characteristic, present while the
    // target is in OTA mode, collects the image.
    class SilabsOtaProfile final : public SimulatedProfile {
    public:
        explicit SilabsOtaProfile(std::shared_ptr<SimulatedFirmwareTargets> targets, QJsonObject options)
            : m_targets(std::move(targets))
            , m_options(std::move(options))
        {
        }

        void install(SimulatedPeripheral& device) override
        {
            m_target = m_targets->otaFor(device.remoteId(), m_options);
            // The handler is stored in the device it refers to, so it holds a guarded pointer,
            // which turns null once the device is destroyed.
            QPointer<SimulatedPeripheral> self(&device);
            SimulatedCharacteristic control{otaControl(), properties(true, false, false, false), {}, {}, {}};
            // The handler calls back into this profile, so the profile has to live for as long as
            // the device can receive writes.
            control.onWrite = [this, self](const QByteArray& value, bool) {
                if (!self || value.size() != 1)
                    throw SimulatedGattError(0x0D, QStringLiteral("one command byte expected"));
                onControl(*self, std::uint8_t(value.at(0)));
            };
            device.addCharacteristic(otaService(), control);
            // A target that is in OTA mode already, through its options or from earlier use,
            // offers the data characteristic at once. Otherwise onControl() adds it on the way
            // into OTA mode.
            if (m_target->otaMode)
                addData(device);
        }

    private:
        void addData(SimulatedPeripheral& device)
        {
            SimulatedCharacteristic data{otaData(), properties(true, true, false, false), {}, {}, {}};
            // The handler holds the target itself and not the profile, so it depends on nothing
            // but the shared state.
            auto target = m_target;
            data.onWrite = [target](const QByteArray& value, bool) {
                // Chunks count only between a start and an end command. They carry no offset and
                // are joined in the order they arrive.
                if (!target->receiving)
                    throw SimulatedGattError(att::kWriteNotPermitted, QStringLiteral("no upload started"));
                target->image += value;
            };
            device.addCharacteristic(otaService(), data);
        }

        void removeData(SimulatedPeripheral& device)
        {
            // Only the data characteristic goes. The control characteristic stays, so the device
            // can be sent into OTA mode again.
            if (SimulatedService* service = device.service(otaService())) {
                auto& list = service->characteristics;
                list.erase(std::remove_if(list.begin(), list.end(),
                               [](const SimulatedCharacteristic& c) { return c.uuid == otaData(); }),
                    list.end());
            }
        }

        // In application mode 0x00 means reboot into OTA mode; in OTA mode 0x00 opens an upload
        // and 0x03 closes it. A whole update thus writes 0x00, loses the link, connects again,
        // writes 0x00, sends the data and writes 0x03.
        void onControl(SimulatedPeripheral& device, std::uint8_t command)
        {
            QPointer<SimulatedPeripheral> self(&device);
            auto target = m_target;
            if (!target->otaMode) {
                if (command != 0x00)
                    throw SimulatedGattError(att::kWriteNotPermitted, QStringLiteral("unknown command"));
                // reboot into OTA mode: the link drops after the write is acknowledged
                ++target->reboots;
                // The mode, the characteristic and the link change together in the delayed step.
                // The data characteristic is added before the link drops, so a client that
                // connects again finds it in place.
                device.after(kRestartMs, [this, self, target] {
                    if (!self)
                        return;
                    target->otaMode = true;
                    addData(*self);
                    self->takeLinkDown();
                });
                return;
            }
            if (command == 0x00) {
                // A new start discards whatever an earlier attempt left behind, so each upload is
                // judged from its own first byte.
                target->receiving = true;
                target->image.clear();
            } else if (command == 0x03) {
                if (!target->receiving)
                    throw SimulatedGattError(att::kWriteNotPermitted, QStringLiteral("no upload started"));
                // Cleared before the check, so after a refusal too the data characteristic rejects
                // writes until the next 0x00.
                target->receiving = false;
                if (const auto refusal = checkGblImage(target->image)) {
                    // the loader stays in OTA mode and waits for another upload
                    target->refusals.append(*refusal);
                    // The throw makes the end command itself fail. The image is not added to the
                    // received ones and no restart is scheduled.
                    throw SimulatedGattError(kImageRefused, QStringLiteral("image refused: ") + *refusal);
                }
                // Recorded before the restart, so a test can inspect the image without waiting for
                // the link to drop.
                target->receivedImages.append(target->image);
                // the device restarts into its new application
                device.after(kRestartMs, [this, self, target] {
                    if (!self)
                        return;
                    target->otaMode = false;
                    removeData(*self);
                    self->takeLinkDown();
                });
            } else {
                throw SimulatedGattError(att::kWriteNotPermitted, QStringLiteral("unknown command"));
            }
        }

        std::shared_ptr<SimulatedFirmwareTargets> m_targets;
        QJsonObject m_options;
        std::shared_ptr<SilabsOtaTarget> m_target;
    };

    // The bootloader side: control point and packet characteristics over a NordicDfuTarget.
    class NordicDfuBootloaderProfile final : public SimulatedProfile {
    public:
        explicit NordicDfuBootloaderProfile(std::shared_ptr<SimulatedFirmwareTargets> targets)
            : m_targets(std::move(targets))
        {
        }

        void install(SimulatedPeripheral& device) override
        {
            // This device sits one address above its application, so moving back by one gives the
            // key under which the application's profile registered the target. The empty options
            // have no effect on a target that exists; if there is none yet, one with default
            // settings is made.
            m_target = m_targets->nordicFor(offsetAddress(device.remoteId(), -1), {});
            QPointer<SimulatedPeripheral> self(&device);
            auto target = m_target;
            // the control point notifies (the buttonless entry of the application indicates)
            SimulatedCharacteristic control{dfuControlPoint(), properties(true, false, true, false), {}, {}, {}};
            control.onWrite = [self, target](const QByteArray& value, bool) {
                if (!self)
                    return;
                // Both peripherals can exist at the same time, so the bootloader turns requests
                // down while the target is running its application.
                if (!target->inBootloader())
                    throw SimulatedGattError(att::kWriteNotPermitted, QStringLiteral("not in the bootloader"));
                // Answers travel as notifications. The request is refused before the target sees
                // it, so a client that has not subscribed cannot move the target's state without
                // learning the result.
                if (!self->isNotifying(dfuService(), dfuControlPoint())) {
                    throw SimulatedGattError(att::kCccdImproperlyConfigured, QStringLiteral("notifications are off"));
                }
                react(*self, target, target->controlPoint(value));
            };
            SimulatedCharacteristic packet{dfuPacket(), properties(false, true, false, false), {}, {}, {}};
            packet.onWrite = [self, target](const QByteArray& value, bool) {
                // A write without response has no way to carry an error back, so a packet outside
                // the bootloader is dropped silently.
                if (!self || !target->inBootloader())
                    return;
                // Packets go through the same path as control requests, so data alone can also
                // cause notifications, a link drop or a restart.
                react(*self, target, target->packet(value));
            };
            device.addCharacteristic(dfuService(), control);
            device.addCharacteristic(dfuService(), packet);
        }

    private:
        // Carries out what the target decided. Notifications are handed over first and in their
        // order, since the steps after them may end the connection that carries them.
        static void react(SimulatedPeripheral& device, const std::shared_ptr<NordicDfuTarget>& target,
            const NordicDfuTarget::Reaction& reaction)
        {
            for (const QByteArray& value : reaction.notifications) {
                device.notify(dfuService(), dfuControlPoint(), value);
            }
            // A requested drop takes effect at once, and a restart that comes with it follows
            // without the usual delay.
            if (reaction.dropLink) {
                device.takeLinkDown();
                if (reaction.restart)
                    startImage(device, *target);
            } else if (reaction.restart) {
                QPointer<SimulatedPeripheral> self(&device);
                // A plain restart waits, which gives the notifications queued above time to reach
                // the client before the link goes.
                device.after(kRestartMs, [self, target] {
                    if (!self)
                        return;
                    self->takeLinkDown();
                    startImage(*self, *target);
                });
            }
        }

        // After a complete image the device restarts: into the new application, which advertises at
        // its own address again while the bootloader's address goes quiet, or into its bootloader.
        static void startImage(SimulatedPeripheral& bootloader, const NordicDfuTarget& target)
        {
            if (target.inBootloader())
                return;
            // The central is the QObject parent of its peripherals, which is how one of them finds
            // its sibling. The cast gives null when the parent is missing or of another type.
            auto* central = qobject_cast<SimulatedBleCentral*>(bootloader.parent());
            SimulatedPeripheral* application
                = central == nullptr ? nullptr : central->peripheral(offsetAddress(bootloader.remoteId(), -1));
            // Returning before anything is switched keeps the bootloader on the radio when there
            // is no application device to take over.
            if (application == nullptr)
                return;
            bootloader.setSwitchedOff(true);
            application->setSwitchedOff(false);
        }

        std::shared_ptr<SimulatedFirmwareTargets> m_targets;
        std::shared_ptr<NordicDfuTarget> m_target;
    };

    // The application side: the buttonless characteristic. Entering the bootloader makes the
    // bootloader's device (address + 1) appear on the demo radio.
    class NordicDfuApplicationProfile final : public SimulatedProfile {
    public:
        NordicDfuApplicationProfile(std::shared_ptr<SimulatedFirmwareTargets> targets, QJsonObject options)
            : m_targets(std::move(targets))
            , m_options(std::move(options))
        {
        }

        void install(SimulatedPeripheral& device) override
        {
            // The options shape the target only when this call creates it. Installing the profile
            // again at the same address finds the earlier target with its state and script
            // unchanged.
            m_target = m_targets->nordicFor(device.remoteId(), m_options);
            QPointer<SimulatedPeripheral> self(&device);
            auto target = m_target;
            const bool startFails = m_options.value(QStringLiteral("bootloaderStartFails")).toBool();
            // the buttonless entry indicates; it does not notify
            SimulatedCharacteristic buttonless{dfuButtonless(), properties(true, false, false, true), {}, {}, {}};
            buttonless.onWrite = [self, target, startFails](const QByteArray& value, bool) {
                if (!self)
                    return;
                // Checked before the request is looked at, since each answer below goes out as an
                // indication that the client would otherwise miss.
                if (!self->isNotifying(dfuService(), dfuButtonless())) {
                    throw SimulatedGattError(att::kCccdImproperlyConfigured, QStringLiteral("indications are off"));
                }
                // Any other request gets an answer and not a GATT error: 0x20, the first byte of
                // the request (0 when it is empty) and 0x02. Writing 05 is answered with 20 05 02,
                // and the application keeps running.
                if (value.size() != 1 || value.at(0) != 0x01) {
                    QByteArray answer;
                    answer.append(char(0x20)).append(value.isEmpty() ? char(0) : value.at(0)).append(char(0x02));
                    self->notify(dfuService(), dfuButtonless(), answer);
                    return;
                }
                QByteArray answer;
                // The success answer is 20 01 01. It is sent before the delayed step below, which
                // takes down the link it needs.
                answer.append(char(0x20)).append(char(0x01)).append(char(0x01));
                self->notify(dfuService(), dfuButtonless(), answer);
                self->after(kRestartMs, [self, target, startFails] {
                    if (!self)
                        return;
                    self->takeLinkDown();
                    if (!startFails) {
                        // the application stops; its bootloader runs at the next address
                        target->enterBootloader();
                        // The target is switched first, because the bootloader's control point and
                        // packet handlers do no work until the target is in the bootloader. By the
                        // time the device can be found, it is ready for requests.
                        ensureBootloaderDevice(*self);
                        self->setSwitchedOff(true);
                    }
                    // with a failing start the device comes back in its application: no bootloader advertises
                });
            };
            device.addCharacteristic(dfuService(), buttonless);
            if (m_options.value(QStringLiteral("inBootloader")).toBool()) {
                // it waits there for want of a working application
                target->enterBootloader(false);
                ensureBootloaderDevice(device);
            }
        }

    private:
        // Makes the bootloader's device available at the next address: one left from an earlier
        // update is switched on again, otherwise a new one is added. Looking it up by id first
        // keeps a second update from adding a duplicate.
        static void ensureBootloaderDevice(SimulatedPeripheral& application)
        {
            auto* central = qobject_cast<SimulatedBleCentral*>(application.parent());
            const QString id = offsetAddress(application.remoteId(), 1);
            if (central == nullptr)
                return;
            if (SimulatedPeripheral* bootloader = central->peripheral(id)) {
                bootloader->setSwitchedOff(false);
                return;
            }
            SimulatedDeviceConfig config;
            config.id = id;
            config.name = QStringLiteral("DfuTarg");
            // The radio settings are copied from the application, so a scenario's signal strength,
            // MTU and latency hold on during the update.
            config.advertisingIntervalMs = application.config().advertisingIntervalMs;
            config.rssi = application.config().rssi;
            config.maxMtu = application.config().maxMtu;
            config.latency = application.config().latency;
            config.packets.append(SimulatedPacket{false, true, {}});
            // This profile finds its target from the device's id alone, so no options need to be
            // passed on.
            config.profiles.append(SimulatedProfileConfig{kNordicDfuBootloaderProfile, {}});
            central->addPeripheral(std::move(config));
        }

        std::shared_ptr<SimulatedFirmwareTargets> m_targets;
        QJsonObject m_options;
        std::shared_ptr<NordicDfuTarget> m_target;
    };

    // Starts at the highest byte, so the first byte of the four ends up lowest: EB 17 A6 03 reads
    // as 0x03A617EB. The caller has to make sure that four bytes are there.
    std::uint32_t readLe32(const QByteArray& bytes, qsizetype at)
    {
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | std::uint8_t(bytes.at(at + i));
        return value;
    }

    namespace gbl {
        constexpr std::uint32_t kHeader = 0x03A617EB;
        constexpr std::uint32_t kEnd = 0xFC0404FC;
        // the place of each known tag in an image; tags must not go back to an earlier place
        int rank(std::uint32_t tag)
        {
            // Tags of equal rank may follow each other in any order and may repeat. -1 marks a tag
            // without a place, which the caller passes over without moving its own position in the
            // order.
            switch (tag) {
            case kHeader:
                return 0;
            case 0xF30B0BF3:
                return 1; // certificate
            case 0xFA0606FA:
                return 2; // encryption set-up
            case 0xF40A0AF4: // application
            case 0xF50909F5: // bootloader
            case 0x5EA617EB:
                return 3; // secure element upgrade
            case 0xFE0101FE: // program data
            case 0xFD0505FD: // program data, LZ4
            case 0xFD0707FD: // program data, LZMA
            case 0xF90707F9: // encrypted program data
            case 0xF60808F6:
                return 4; // metadata
            case 0xF70A0AF7:
                return 5; // signature
            case kEnd:
                return 6;
            default:
                return -1;
            }
        }
    } // namespace gbl

} // namespace

// Walks the image tag by tag, with `at` on the start of the current tag and `place` holding the
// highest rank met so far. Each text returned is a refusal. The only way to success is an end tag
// that passes its checks, and each read is covered by a length check made before it.
std::optional<QString> checkGblImage(const QByteArray& image)
{
    const auto hex = [](std::uint32_t tag) {
        return QStringLiteral("0x") + QStringLiteral("%1").arg(tag, 8, 16, QLatin1Char('0')).toUpper();
    };
    qsizetype at = 0;
    int place = -1;
    while (at < image.size()) {
        if (image.size() - at < 8)
            return QStringLiteral("the image ends inside a tag header");
        const std::uint32_t tag = readLe32(image, at);
        const std::uint32_t length = readLe32(image, at + 4);
        if (at == 0 && tag != gbl::kHeader)
            return QStringLiteral("the image does not start with a header tag");
        // The length is compared with the space that is left and not added to the position, so a
        // length near the 32-bit limit cannot wrap round. With 20 bytes left from the start of the
        // tag, a payload of up to 12 fits.
        if (quint64(length) > quint64(image.size() - at - 8)) {
            return QStringLiteral("tag %1 runs past the end of the image").arg(hex(tag));
        }
        const int rank = gbl::rank(tag);
        if (rank >= 0) {
            // An equal rank passes, a lower one does not: after program data (4) a signature (5)
            // may come, but a certificate (1) is refused. A second header is refused even directly
            // after the first, where the ranks are equal.
            if (rank < place || (tag == gbl::kHeader && at != 0))
                return QStringLiteral("tag %1 is out of order").arg(hex(tag));
            place = rank;
        }
        if (tag == gbl::kHeader && length != 8)
            return QStringLiteral("the header tag has a wrong length");
        if (tag == gbl::kEnd) {
            if (length != 4)
                return QStringLiteral("the end tag has a wrong length");
            const std::uint32_t expected = readLe32(image, at + 8);
            // The checksum covers everything up to its own value, including the id and length of
            // the end tag. For an end tag at offset 100 that is bytes 0 to 107, and the stored
            // value is read from offset 108.
            const auto actual
                = std::uint32_t(::crc32_z(0, reinterpret_cast<const Bytef*>(image.constData()), size_t(at + 8)));
            if (expected != actual)
                return QStringLiteral("the image's CRC does not match");
            // The end tag takes 12 bytes, 8 for id and length and 4 for the CRC, so the image has
            // to stop exactly there.
            if (at + 12 != image.size())
                return QStringLiteral("data follows the end tag");
            return std::nullopt;
        }
        // Unknown tags are stepped over here too. Even an empty payload moves on by 8 bytes, so
        // the loop comes to an end.
        at += 8 + qsizetype(length);
    }
    // Reached when the loop never ran, or when the last tag finished exactly at the end of the
    // image without being an end tag.
    return image.isEmpty() ? QStringLiteral("the image is empty") : QStringLiteral("the image has no end tag");
}

std::shared_ptr<NordicDfuTarget> SimulatedFirmwareTargets::nordicFor(const QString& address, const QJsonObject& options)
{
    // The first call for an address decides the script. Later calls get the same object, and their
    // options are ignored, so the progress of an update and changes made by a test are kept.
    if (auto existing = m_nordic.value(address))
        return existing;
    auto target
        = std::make_shared<NordicDfuTarget>(std::uint32_t(options.value(QStringLiteral("maxObjectSize")).toInt(4096)));
    NordicDfuTargetScript& script = target->script();
    // Presence is tested and not the number, because 0 is a usable offset. An absent option leaves
    // the script's own default in place.
    if (options.contains(QStringLiteral("dropLinkAtFirmwareOffset"))) {
        script.dropLinkAtFirmwareOffset = options.value(QStringLiteral("dropLinkAtFirmwareOffset")).toInteger();
    }
    if (options.contains(QStringLiteral("dropLinkAtInitOffset"))) {
        script.dropLinkAtInitOffset = options.value(QStringLiteral("dropLinkAtInitOffset")).toInteger();
    }
    // The two options fill the same field, and the one for the init packet wins when both are
    // given. The first number tells the init packet (1) from the firmware (2), the second is the
    // offset.
    if (options.value(QStringLiteral("dropLinkAfterExecutingInit")).toBool()) {
        script.dropLinkAfterExecute = NordicDfuTargetScript::DropAfterExecute{1, 0};
    } else if (options.contains(QStringLiteral("dropLinkAfterExecutingAt"))) {
        script.dropLinkAfterExecute = NordicDfuTargetScript::DropAfterExecute{
            2, options.value(QStringLiteral("dropLinkAfterExecutingAt")).toInteger()};
    }
    if (options.contains(QStringLiteral("corruptFirmwareOffset"))) {
        script.corruptFirmwareOffset = options.value(QStringLiteral("corruptFirmwareOffset")).toInteger();
        // The count matters only together with an offset, and without one the corruption happens
        // once.
        script.corruptTimes = options.value(QStringLiteral("corruptTimes")).toInt(1);
    }
    // The opcode switches the scripted error on; the other error options are not read without it.
    // When no object type is given, that field keeps its default.
    if (options.contains(QStringLiteral("errorOpcode"))) {
        NordicDfuTargetScript::ErrorAnswer answer;
        answer.opcode = std::uint8_t(options.value(QStringLiteral("errorOpcode")).toInt());
        if (options.contains(QStringLiteral("errorObjectType"))) {
            answer.objectType = std::uint8_t(options.value(QStringLiteral("errorObjectType")).toInt());
        }
        answer.result = std::uint8_t(options.value(QStringLiteral("errorResult")).toInt(0x0B));
        answer.extendedError = std::uint8_t(options.value(QStringLiteral("errorExtended")).toInt(0));
        script.errorAnswer = answer;
    }
    m_nordic.insert(address, target);
    return target;
}

std::shared_ptr<SilabsOtaTarget> SimulatedFirmwareTargets::otaFor(const QString& address, const QJsonObject& options)
{
    // As with the Nordic targets, a device that is installed again finds its target in the mode it
    // was left in, whatever "otaMode" says this time.
    if (auto existing = m_ota.value(address))
        return existing;
    auto target = std::make_shared<SilabsOtaTarget>();
    target->otaMode = options.value(QStringLiteral("otaMode")).toBool();
    m_ota.insert(address, target);
    return target;
}

std::shared_ptr<SimulatedFirmwareTargets> registerFirmwareProfiles(SimulatedProfileRegistry& registry)
{
    // Each factory captures this one object, which is how the application and bootloader profiles
    // reach the same target. The factories share its ownership, so it stays alive even if the
    // caller drops the returned pointer.
    auto targets = std::make_shared<SimulatedFirmwareTargets>();
    registry.add(kSilabsOtaProfile,
        [targets](const QJsonObject& options) { return std::make_unique<SilabsOtaProfile>(targets, options); });
    registry.add(kNordicDfuProfile, [targets](const QJsonObject& options) {
        return std::make_unique<NordicDfuApplicationProfile>(targets, options);
    });
    registry.add(kNordicDfuBootloaderProfile,
        [targets](const QJsonObject&) { return std::make_unique<NordicDfuBootloaderProfile>(targets); });
    return targets;
}

} // namespace korvane
