#pragma once

#include "app/features/bluetooth_status/data/bluetooth_adapter_controller.h"
#include "app/features/bluetooth_status/data/bluetooth_adapter_state_to_bluetooth_status.h"
#include "app/features/bluetooth_status/domain/bluetooth_status_repository.h"

#include <memory>

namespace korvane {

// The adapter status from the radio layer's adapter state, mapped to BluetoothStatus.
class BluetoothLocalStatusRepository final : public BluetoothStatusRepository {
public:
    BluetoothLocalStatusRepository(std::shared_ptr<BluetoothAdapterController> controller,
        std::shared_ptr<BluetoothAdapterStateToBluetoothStatus> mapper);

    // Delivers the current status on the next turn of the event loop, then every change.
    Subscription streamBluetoothStatus(std::function<void(BluetoothStatus)> onStatus) override;
    QCoro::Task<BluetoothStatus> bluetoothStatus() override;
    // An error of the request is logged and counts as a refusal.
    QCoro::Task<bool> requestEnable() override;
    QCoro::Task<std::optional<BleUnusableCause>> disabledCause() override;

private:
    std::shared_ptr<BluetoothAdapterController> m_controller;
    std::shared_ptr<BluetoothAdapterStateToBluetoothStatus> m_mapper;
};

} // namespace korvane
