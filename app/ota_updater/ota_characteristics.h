#pragma once

#include "platform/ble/ble_central.h"

#include <optional>

namespace korvane {

// The two characteristics of the OTA service; a device running its application exposes only
// the control characteristic.
struct OtaCharacteristics {
    std::optional<BleCharacteristic> data;
    std::optional<BleCharacteristic> control;
};

// Finds the characteristics in the first OTA service of the list. Throws GeneralException
// "OTA DFU service missing" when the list has no OTA service.
OtaCharacteristics findCharacteristics(const QList<BleService>& services);

} // namespace korvane
