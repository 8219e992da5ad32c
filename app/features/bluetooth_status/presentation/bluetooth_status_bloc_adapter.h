#pragma once

#include "base/bloc/bloc_adapter.h"
#include "app/features/bluetooth_status/presentation/bluetooth_status_bloc.h"

namespace korvane {

// The BluetoothStatusBloc as views see it: the state's type name and one invokable per event.
class BluetoothStatusBlocAdapter : public BlocAdapter<BluetoothStatusBloc> {
    Q_OBJECT
public:
    using BlocAdapter::BlocAdapter;

    Q_INVOKABLE void checkBluetoothStatus() { bloc()->add(CheckBluetoothStatus{}); }
    Q_INVOKABLE void enableBluetooth() { bloc()->add(EnableBluetooth{}); }
};

} // namespace korvane
