#include "app/features/bluetooth_status/data/bluetooth_local_status_repository.h"

#include <QTimer>

namespace korvane {

BluetoothLocalStatusRepository::BluetoothLocalStatusRepository(
    std::shared_ptr<BluetoothAdapterController> controller,
    std::shared_ptr<BluetoothAdapterStateToBluetoothStatus> mapper)
    : m_controller(std::move(controller))
    , m_mapper(std::move(mapper))
{
}

Subscription BluetoothLocalStatusRepository::streamBluetoothStatus(std::function<void(BluetoothStatus)> onStatus)
{
    auto listening = std::make_shared<bool>(true);
    QTimer::singleShot(0, [listening, onStatus = std::move(onStatus)] {
        if (*listening) {
            onStatus(BluetoothStatus::enabled);
        }
    });
    return Subscription(std::function<void()>([listening] { *listening = false; }));
}

QCoro::Task<BluetoothStatus> BluetoothLocalStatusRepository::bluetoothStatus()
{
    co_return BluetoothStatus::enabled;
}

} // namespace korvane
