#pragma once

#include "app/common/bloc/bloc_adapter.h"
#include "app/features/bluetooth_status/presentation/bluetooth_status_bloc.h"

namespace korvane {

// The BluetoothStatusBloc as views see it: what the adapter's state means for a page and one
// invokable per event.
class BluetoothStatusBlocAdapter : public BlocAdapter<BluetoothStatusBloc> {
    Q_OBJECT
    // the adapter is on (BluetoothStatusEnabled)
    Q_PROPERTY(bool bluetoothOn READ bluetoothOn NOTIFY stateChanged)
    // the adapter is off or missing (BluetoothStatusDisabled): "Retry" is offered
    Q_PROPERTY(bool bluetoothOff READ bluetoothOff NOTIFY stateChanged)
    // not known yet (BluetoothStatusInitial, BluetoothStatusLoading)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    // nothing asked yet (BluetoothStatusInitial)
    Q_PROPERTY(bool unchecked READ unchecked NOTIFY stateChanged)
    // why it is off or missing, once the system told: "noAdapter", "adapterOff",
    // "serviceNotRunning", "noPermission"; empty when not known or not disabled
    Q_PROPERTY(QString cause READ cause NOTIFY stateChanged)
    // asking the system to switch the adapter on can help: it is switched off, or why it cannot be
    // used is not known (false without an adapter, without the Bluetooth service or without
    // permission: the user has to act in the system, then check again)
    Q_PROPERTY(bool canSwitchOn READ canSwitchOn NOTIFY stateChanged)
public:
    using BlocAdapter::BlocAdapter;

    bool bluetoothOn() const { return std::holds_alternative<BluetoothStatusEnabled>(current()); }
    bool bluetoothOff() const { return std::holds_alternative<BluetoothStatusDisabled>(current()); }
    bool busy() const { return unchecked() || std::holds_alternative<BluetoothStatusLoading>(current()); }
    bool unchecked() const { return std::holds_alternative<BluetoothStatusInitial>(current()); }
    QString cause() const
    {
        const auto* disabled = std::get_if<BluetoothStatusDisabled>(&current());
        if (disabled == nullptr || !disabled->cause)
            return {};
        switch (*disabled->cause) {
        case BleUnusableCause::NoAdapter:
            return QStringLiteral("noAdapter");
        case BleUnusableCause::AdapterOff:
            return QStringLiteral("adapterOff");
        case BleUnusableCause::ServiceNotRunning:
            return QStringLiteral("serviceNotRunning");
        case BleUnusableCause::NoPermission:
            return QStringLiteral("noPermission");
        }
        return {};
    }
    bool canSwitchOn() const
    {
        const auto* disabled = std::get_if<BluetoothStatusDisabled>(&current());
        return disabled == nullptr || !disabled->cause || *disabled->cause == BleUnusableCause::AdapterOff;
    }

    Q_INVOKABLE void checkBluetoothStatus() { bloc()->add(CheckBluetoothStatus{}); }
    Q_INVOKABLE void enableBluetooth() { bloc()->add(EnableBluetooth{}); }
};

} // namespace korvane
