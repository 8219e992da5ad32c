#pragma once

#include "platform/ble/simulated/profiles/nordic_dfu_target.h"
#include "platform/ble/simulated/simulated_profile.h"

#include <QHash>
#include <QJsonObject>

#include <memory>

namespace korvane {

// The Silicon Labs OTA side of a simulated device: application or OTA mode, and every image
// it received between a start and an end command.
struct SilabsOtaTarget {
    bool otaMode = false;
    bool receiving = false;
    QByteArray image;
    QList<QByteArray> receivedImages;
    int reboots = 0;
};

// The update targets of the simulated devices, by device address, for tests to script and inspect.
class SimulatedFirmwareTargets {
public:
    // the Nordic target of the application at `address` (its bootloader is at address + 1)
    std::shared_ptr<NordicDfuTarget> nordic(const QString& address) const { return m_nordic.value(address); }
    std::shared_ptr<SilabsOtaTarget> ota(const QString& address) const { return m_ota.value(address); }

    std::shared_ptr<NordicDfuTarget> nordicFor(const QString& address, const QJsonObject& options);
    std::shared_ptr<SilabsOtaTarget> otaFor(const QString& address, const QJsonObject& options);

private:
    QHash<QString, std::shared_ptr<NordicDfuTarget>> m_nordic;
    QHash<QString, std::shared_ptr<SilabsOtaTarget>> m_ota;
};

// Profile names: the Silicon Labs OTA device and the Nordic device (application with the
// buttonless entry; its bootloader appears at the application's address + 1).
inline const QString kSilabsOtaProfile = QStringLiteral("silabs-ota");
inline const QString kNordicDfuProfile = QStringLiteral("nordic-dfu");
inline const QString kNordicDfuBootloaderProfile = QStringLiteral("nordic-dfu-bootloader");

// Registers the three profiles. Options of "silabs-ota": {"otaMode": true} starts in OTA mode.
// Options of "nordic-dfu": "maxObjectSize", "inBootloader" (the device waits in its bootloader),
// "dropLinkAtFirmwareOffset", "corruptFirmwareOffset", "corruptTimes", and an error answer
// "errorOpcode", "errorObjectType", "errorResult", "errorExtended".
std::shared_ptr<SimulatedFirmwareTargets> registerFirmwareProfiles(SimulatedProfileRegistry& registry);

} // namespace korvane
