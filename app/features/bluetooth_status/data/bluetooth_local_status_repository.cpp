/*
 * Turns the adapter controller's states and answers into the application's Bluetooth status. A
 * stream joins two sources, the controller's change watch and one queued read of the current
 * state, and both go through the same mapper and callback. Errors thrown by the controller's
 * asynchronous requests are logged and become a plain answer.
 */
#include "app/features/bluetooth_status/data/bluetooth_local_status_repository.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcBluetoothStatus, "korvane.bluetooth.status")

namespace korvane {

BluetoothLocalStatusRepository::BluetoothLocalStatusRepository(std::shared_ptr<BluetoothAdapterController> controller,
    std::shared_ptr<BluetoothAdapterStateToBluetoothStatus> mapper)
    : m_controller(std::move(controller))
    , m_mapper(std::move(mapper))
{
}

Subscription BluetoothLocalStatusRepository::streamBluetoothStatus(std::function<void(BluetoothStatus)> onStatus)
{
    // Shared by the watch, the timer and the cancel function. The queued timer can't be withdrawn,
    // so this flag is what silences it when the subscription is cancelled first.
    auto listening = std::make_shared<bool>(true);
    auto deliver = std::make_shared<std::function<void(BluetoothStatus)>>(std::move(onStatus));
    // The watch starts at once, so a change before the timer fires is delivered first and the
    // timer may then repeat that status.
    auto changes = std::make_shared<Subscription>(
        m_controller->watchAdapterState([listening, deliver, mapper = m_mapper](BleAdapterState state) {
            if (*listening)
                (*deliver)((*mapper)(state));
        }));
    // the current status first, never before the subscription is handed out
    QTimer::singleShot(0, [listening, deliver, controller = m_controller, mapper = m_mapper] {
        if (*listening)
            (*deliver)((*mapper)(controller->adapterState()));
    });
    // The cancel function owns the inner subscription, which keeps the watch running as long as
    // the caller holds the result.
    return Subscription(std::function<void()>([listening, changes] {
        *listening = false;
        changes->cancel();
    }));
}

QCoro::Task<BluetoothStatus> BluetoothLocalStatusRepository::bluetoothStatus()
{
    co_return (*m_mapper)(m_controller->adapterState());
}

QCoro::Task<bool> BluetoothLocalStatusRepository::requestEnable()
{
    const auto controller = m_controller;
    try {
        co_return co_await controller->requestPowerOn();
    } catch (const std::exception& error) {
        qCWarning(lcBluetoothStatus).noquote() << "switching the adapter on failed:" << QString::fromUtf8(error.what());
        co_return false;
    }
}

QCoro::Task<std::optional<BleUnusableCause>> BluetoothLocalStatusRepository::disabledCause()
{
    const auto controller = m_controller;
    try {
        const std::optional<BleUnusable> unusable = co_await controller->unusableCause();
        // No cause and a failed query both end in nullopt, so callers can't tell them apart.
        if (unusable)
            co_return unusable->cause;
    } catch (const std::exception& error) {
        qCWarning(lcBluetoothStatus).noquote() << "the cause could not be asked:" << QString::fromUtf8(error.what());
    }
    co_return std::nullopt;
}

} // namespace korvane
