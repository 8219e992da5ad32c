/*
 * Picks the control and data characteristics out of a device's service list by UUID. A missing
 * service is an error, but a missing characteristic just leaves its field empty, because the
 * caller reads the device's mode from that.
 */
#include "app/ota_updater/ota_characteristics.h"

#include "app/ota_updater/general_exception.h"
#include "app/ota_updater/silicon_labs_consts.h"

namespace korvane {

OtaCharacteristics findCharacteristics(const QList<BleService>& services)
{
    const auto service = std::find_if(services.begin(), services.end(),
        [](const BleService& s) { return s.uuid == SiliconLabsConsts::dfuService(); });
    if (service == services.end()) {
        throw GeneralException(QStringLiteral("OTA DFU service missing"));
    }
    OtaCharacteristics found;
    for (const BleCharacteristic& characteristic : service->characteristics) {
        // The test for an empty field makes the first match win; a later characteristic with the
        // same UUID does not replace it.
        if (!found.control && characteristic.uuid == SiliconLabsConsts::controlCharacteristic()) {
            found.control = characteristic;
        } else if (!found.data && characteristic.uuid == SiliconLabsConsts::dataCharacteristic()) {
            found.data = characteristic;
        }
    }
    return found;
}

} // namespace korvane
