#pragma once

#include "app/features/bluetooth_status/domain/bluetooth_status.h"
#include "platform/ble/ble_central.h"

namespace korvane {

// The radio layer's adapter state as the application's Bluetooth status: an adapter that is on is
// enabled; a missing one and one switched off are both disabled (nothing can scan or connect).
class BluetoothAdapterStateToBluetoothStatus {
public:
    BluetoothStatus operator()(BleAdapterState state) const
    {
        switch (state) {
        case BleAdapterState::On:
            return BluetoothStatus::enabled;
        case BleAdapterState::Missing:
        case BleAdapterState::Off:
            break;
        }
        return BluetoothStatus::disabled;
    }
};

} // namespace korvane
