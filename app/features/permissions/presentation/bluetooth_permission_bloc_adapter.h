#pragma once

#include "base/bloc/bloc_adapter.h"
#include "app/features/permissions/presentation/bluetooth_permission_bloc.h"

namespace korvane {

// The BluetoothPermissionBloc as views see it: the state's type name and one invokable per event.
class BluetoothPermissionBlocAdapter : public BlocAdapter<BluetoothPermissionBloc> {
    Q_OBJECT
public:
    using BlocAdapter::BlocAdapter;

    Q_INVOKABLE void checkBluetoothPermission() { bloc()->add(CheckBluetoothPermission{}); }
    Q_INVOKABLE void requestBluetoothPermission() { bloc()->add(RequestBluetoothPermission{}); }
};

} // namespace korvane
