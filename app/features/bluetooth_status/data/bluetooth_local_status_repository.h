#pragma once

#include "app/features/bluetooth_status/data/bluetooth_adapter_controller.h"
#include "app/features/bluetooth_status/data/bluetooth_adapter_state_to_bluetooth_status.h"
#include "app/features/bluetooth_status/domain/bluetooth_status_repository.h"

#include <memory>

namespace korvane {

// The adapter is always reported enabled: the radio layer gives no adapter state here, and a
// missing or switched-off adapter shows up as a scan that finds nothing.
class BluetoothLocalStatusRepository final : public BluetoothStatusRepository {
public:
    BluetoothLocalStatusRepository(std::shared_ptr<BluetoothAdapterController> controller,
                                   std::shared_ptr<BluetoothAdapterStateToBluetoothStatus> mapper);

    // Delivers `enabled` once, on the next turn of the event loop, and then ends.
    Subscription streamBluetoothStatus(std::function<void(BluetoothStatus)> onStatus) override;
    QCoro::Task<BluetoothStatus> bluetoothStatus() override;

private:
    std::shared_ptr<BluetoothAdapterController> m_controller;
    std::shared_ptr<BluetoothAdapterStateToBluetoothStatus> m_mapper;
};

} // namespace korvane
