#pragma once

#include "base/bloc/bloc_adapter.h"
#include "app/features/permissions/presentation/location_permission_bloc.h"

namespace korvane {

// The LocationPermissionBloc as views see it: the state's type name and one invokable per event.
class LocationPermissionBlocAdapter : public BlocAdapter<LocationPermissionBloc> {
    Q_OBJECT
public:
    using BlocAdapter::BlocAdapter;

    Q_INVOKABLE void requestLocationPermission() { bloc()->add(RequestLocationPermission{}); }
};

} // namespace korvane
