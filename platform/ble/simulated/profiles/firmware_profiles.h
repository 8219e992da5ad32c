#pragma once

#include "platform/ble/simulated/profiles/nordic_dfu_target.h"
#include "platform/ble/simulated/simulated_profile.h"

#include <QHash>
#include <QJsonObject>

#include <memory>
#include <optional>

namespace korvane {

// The Silicon Labs OTA side of a simulated device: application or OTA mode, every image it
// accepted between a start and an end command, and why it refused the others.
struct SilabsOtaTarget {
    bool otaMode = false;
    bool receiving = false;
    QByteArray image;
    QList<QByteArray> receivedImages;
    QStringList refusals;
    int reboots = 0;
};

// Checks an image as the OTA loader does when the end command arrives: a sequence of tags (tag
// id and payload length, both 32-bit little-endian, then the payload); the header tag first, the
// other known tags in their order (certificate, encryption set-up, application / bootloader /
// secure element, program data and metadata, signature), the end tag last with the CRC-32 of
// everything before its CRC value, and nothing after it. Tags the loader does not know are
// passed over. Gives the reason for refusing the image, none when it is good.
std::optional<QString> checkGblImage(const QByteArray& image);

// The update targets of the simulated devices, by device address, for tests to script and inspect.
class SimulatedFirmwareTargets {
public:
    // the Nordic target of the application at `address` (its bootloader is at the address with
    // the last byte incremented)
    std::shared_ptr<NordicDfuTarget> nordic(const QString& address) const { return m_nordic.value(address); }
    std::shared_ptr<SilabsOtaTarget> ota(const QString& address) const { return m_ota.value(address); }

    std::shared_ptr<NordicDfuTarget> nordicFor(const QString& address, const QJsonObject& options);
    std::shared_ptr<SilabsOtaTarget> otaFor(const QString& address, const QJsonObject& options);

private:
    QHash<QString, std::shared_ptr<NordicDfuTarget>> m_nordic;
    QHash<QString, std::shared_ptr<SilabsOtaTarget>> m_ota;
};

// Profile names: the Silicon Labs OTA device and the Nordic device (application with the
// buttonless entry; its bootloader appears at the application's address with the last byte
// incremented, wrapping within the byte, and advertises there).
inline const QString kSilabsOtaProfile = QStringLiteral("silabs-ota");
inline const QString kNordicDfuProfile = QStringLiteral("nordic-dfu");
inline const QString kNordicDfuBootloaderProfile = QStringLiteral("nordic-dfu-bootloader");

// Registers the three profiles. Options of "silabs-ota": {"otaMode": true} starts in OTA mode.
// Options of "nordic-dfu": "maxObjectSize", "inBootloader" (the device waits in its bootloader),
// "dropLinkAtFirmwareOffset", "dropLinkAtInitOffset", "dropLinkAfterExecutingInit" (true),
// "dropLinkAfterExecutingAt" (a firmware offset), "corruptFirmwareOffset", "corruptTimes",
// "bootloaderStartFails" (the entry is acknowledged but the device comes back in its
// application), and an error answer "errorOpcode", "errorObjectType", "errorResult",
// "errorExtended".
std::shared_ptr<SimulatedFirmwareTargets> registerFirmwareProfiles(SimulatedProfileRegistry& registry);

} // namespace korvane
