#pragma once

#include "base/bloc/bloc_adapter.h"
#include "app/features/location_status/presentation/location_status_bloc.h"

namespace korvane {

// The LocationStatusBloc as views see it: the state's type name and one invokable per event.
class LocationStatusBlocAdapter : public BlocAdapter<LocationStatusBloc> {
    Q_OBJECT
public:
    using BlocAdapter::BlocAdapter;

    Q_INVOKABLE void checkLocationStatus() { bloc()->add(CheckLocationStatus{}); }
    Q_INVOKABLE void enableLocation() { bloc()->add(EnableLocation{}); }
};

} // namespace korvane
