/*
 * Passes adapter queries and the power-on request on to the shared BleCentral, and turns its state
 * signal into a subscription.
 */
#include "app/features/bluetooth_status/data/bluetooth_adapter_controller.h"

namespace korvane {

LocalBluetoothAdapterController::LocalBluetoothAdapterController(std::shared_ptr<BleCentral> central)
    : m_central(std::move(central))
{
}

BleAdapterState LocalBluetoothAdapterController::adapterState() const { return m_central->adapterState(); }

Subscription LocalBluetoothAdapterController::watchAdapterState(std::function<void(BleAdapterState)> onChange)
{
    // The central is also the context object, so the connection ends with it and onChange isn't
    // called afterwards.
    return Subscription(QObject::connect(m_central.get(), &BleCentral::adapterStateChanged, m_central.get(),
        [onChange = std::move(onChange)](BleAdapterState state) { onChange(state); }));
}

QCoro::Task<bool> LocalBluetoothAdapterController::requestPowerOn()
{
    // The local copy keeps the central alive while the coroutine is suspended, even if this
    // controller is destroyed.
    const auto central = m_central;
    co_return co_await central->requestAdapterPowerOn();
}

QCoro::Task<std::optional<BleUnusable>> LocalBluetoothAdapterController::unusableCause()
{
    const auto central = m_central;
    co_return co_await central->checkUsable();
}

} // namespace korvane
