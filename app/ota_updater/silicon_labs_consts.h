#pragma once

#include "platform/ble/ble_uuid.h"

namespace korvane {

// GATT identifiers of the Silicon Labs Bluetooth OTA procedure.
struct SiliconLabsConsts {
    static const BleUuid& dfuService()
    {
        static const BleUuid uuid = BleUuid::parse(QStringLiteral("1d14d6ee-fd63-4fa1-bfa4-8f47b42119f0"));
        return uuid;
    }
    static const BleUuid& controlCharacteristic()
    {
        static const BleUuid uuid = BleUuid::parse(QStringLiteral("F7BF3564-FB6D-4E53-88A4-5E37E0326063"));
        return uuid;
    }
    static const BleUuid& dataCharacteristic()
    {
        static const BleUuid uuid = BleUuid::parse(QStringLiteral("984227F3-34FC-4045-A5D0-2C581F81A153"));
        return uuid;
    }

    // single-byte commands written to the control characteristic
    static constexpr char kStartOrRebootCommand = 0x00;
    static constexpr char kEndCommand = 0x03;
};

} // namespace korvane
