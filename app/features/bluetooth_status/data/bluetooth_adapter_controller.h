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
    // Why the adapter cannot be used now (no adapter, switched off, the system's Bluetooth service
    // not running, no permission); none when it can or the platform cannot tell.
    virtual QCoro::Task<std::optional<BleUnusable>> unusableCause() { co_return std::nullopt; }
};

// The adapter as the radio layer reports it.
class LocalBluetoothAdapterController final : public BluetoothAdapterController {
public:
    explicit LocalBluetoothAdapterController(std::shared_ptr<BleCentral> central);

    BleAdapterState adapterState() const override;
    Subscription watchAdapterState(std::function<void(BleAdapterState)> onChange) override;
    QCoro::Task<bool> requestPowerOn() override;
    QCoro::Task<std::optional<BleUnusable>> unusableCause() override;

private:
    std::shared_ptr<BleCentral> m_central;
};

} // namespace korvane
