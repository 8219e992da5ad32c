#pragma once

#include "base/async/subscription.h"
#include "platform/ble/ble_central.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace korvane {

// The local Bluetooth adapter: its state, its changes and a request to switch it on.
class BluetoothAdapterController {
public:
    virtual ~BluetoothAdapterController() = default;

    virtual BleAdapterState adapterState() const = 0;
    // Calls `onChange` with every change of the state until the subscription is dropped.
    [[nodiscard]] virtual Subscription watchAdapterState(std::function<void(BleAdapterState)> onChange) = 0;
    // Asks the system to switch the adapter on: false where the platform does not let a program
    // do that, true when the request was made (the change itself arrives through the watch).
    virtual QCoro::Task<bool> requestPowerOn() = 0;
};

// The adapter as the radio layer reports it.
class LocalBluetoothAdapterController final : public BluetoothAdapterController {
public:
    explicit LocalBluetoothAdapterController(std::shared_ptr<BleCentral> central);

    BleAdapterState adapterState() const override;
    Subscription watchAdapterState(std::function<void(BleAdapterState)> onChange) override;
    QCoro::Task<bool> requestPowerOn() override;

private:
    std::shared_ptr<BleCentral> m_central;
};

} // namespace korvane
