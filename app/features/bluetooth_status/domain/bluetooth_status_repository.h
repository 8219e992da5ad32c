#pragma once

#include "base/async/subscription.h"
#include "app/features/bluetooth_status/domain/bluetooth_status.h"
#include "platform/ble/ble_central.h"

#include <qcoro/qcorotask.h>

#include <functional>

namespace korvane {

// Reports the status of the Bluetooth adapter.
class BluetoothStatusRepository {
public:
    virtual ~BluetoothStatusRepository() = default;

    // Calls `onStatus` with every reported status (never synchronously, always after the
    // subscription is returned) until the subscription is dropped.
    [[nodiscard]] virtual Subscription streamBluetoothStatus(std::function<void(BluetoothStatus)> onStatus) = 0;
    // The current status.
    virtual QCoro::Task<BluetoothStatus> bluetoothStatus() = 0;
    // Asks the system to switch Bluetooth on. False where the platform does not let the program
    // do that; true when the request was made (a resulting change arrives on the stream).
    virtual QCoro::Task<bool> requestEnable() = 0;
    // Why Bluetooth is disabled, where the system tells (no adapter, switched off, the Bluetooth
    // service not running, no permission); none when it is usable or nothing is known.
    virtual QCoro::Task<std::optional<BleUnusableCause>> disabledCause() { co_return std::nullopt; }
};

} // namespace korvane
