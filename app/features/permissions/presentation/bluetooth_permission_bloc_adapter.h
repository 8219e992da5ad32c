#pragma once

#include "app/common/bloc/bloc_adapter.h"
#include "app/features/permissions/presentation/bluetooth_permission_bloc.h"

namespace korvane {

// The BluetoothPermissionBloc as views see it: what the permission's state means for a page and
// one invokable per event.
class BluetoothPermissionBlocAdapter : public BlocAdapter<BluetoothPermissionBloc> {
    Q_OBJECT
    // BluetoothPermissionGranted
    Q_PROPERTY(bool granted READ granted NOTIFY stateChanged)
    // BluetoothPermissionPermanentlyDenied: asking again is pointless, only the system settings help
    Q_PROPERTY(bool permanentlyDenied READ permanentlyDenied NOTIFY stateChanged)
    // BluetoothPermissionError: the permission could not be read
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
public:
    using BlocAdapter::BlocAdapter;

    bool granted() const { return std::holds_alternative<BluetoothPermissionGranted>(current()); }
    bool permanentlyDenied() const { return std::holds_alternative<BluetoothPermissionPermanentlyDenied>(current()); }
    bool failed() const { return std::holds_alternative<BluetoothPermissionError>(current()); }

    Q_INVOKABLE void checkBluetoothPermission() { bloc()->add(CheckBluetoothPermission{}); }
    Q_INVOKABLE void requestBluetoothPermission() { bloc()->add(RequestBluetoothPermission{}); }
};

} // namespace korvane
