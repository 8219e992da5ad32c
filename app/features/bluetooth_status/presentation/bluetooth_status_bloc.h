#pragma once

#include "base/bloc/bloc.h"
#include "app/features/bluetooth_status/domain/bluetooth_status_repository.h"

#include <QString>

#include <memory>
#include <variant>

namespace korvane {

struct CheckBluetoothStatus {};
struct BluetoothStatusChanged {
    BluetoothStatus status;
};
struct EnableBluetooth {};
// why Bluetooth is disabled, as the system told (sent by the state machine itself)
struct BluetoothDisabledCause {
    std::optional<BleUnusableCause> cause;
};
using BluetoothStatusEvent
    = std::variant<CheckBluetoothStatus, BluetoothStatusChanged, EnableBluetooth, BluetoothDisabledCause>;

struct BluetoothStatusInitial {
    bool operator==(const BluetoothStatusInitial&) const = default;
};
struct BluetoothStatusLoading {
    bool operator==(const BluetoothStatusLoading&) const = default;
};
struct BluetoothStatusEnabled {
    bool operator==(const BluetoothStatusEnabled&) const = default;
};
// off or missing; `cause` once the system told why (none until then, or where it cannot tell)
struct BluetoothStatusDisabled {
    std::optional<BleUnusableCause> cause;
    bool operator==(const BluetoothStatusDisabled&) const = default;
};
using BluetoothStatusState
    = std::variant<BluetoothStatusInitial, BluetoothStatusLoading, BluetoothStatusEnabled, BluetoothStatusDisabled>;

// The state's type name ("BluetoothStatusEnabled"), as views see it.
QString stateName(const BluetoothStatusState& state);

// Follows the adapter status: the repository's stream (enabled and disabled only), one-shot
// checks, and the user's request to enable Bluetooth (the system is asked to switch the adapter
// on where it allows that, then the status is checked again).
class BluetoothStatusBloc final : public Bloc<BluetoothStatusEvent, BluetoothStatusState> {
public:
    explicit BluetoothStatusBloc(std::shared_ptr<BluetoothStatusRepository> repository);

    // Cancels the status subscription, then closes.
    QCoro::Task<> close();

private:
    std::shared_ptr<BluetoothStatusRepository> m_repository;
    Subscription m_statusSubscription;
};

} // namespace korvane
