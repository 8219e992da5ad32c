#pragma once

#include "base/bloc/bloc_adapter.h"
#include "app/common/geolocation/presentation/location_service_bloc.h"

namespace korvane {

// The LocationServiceBloc as views see it: the state's type name and one invokable per event.
class LocationServiceBlocAdapter : public BlocAdapter<LocationServiceBloc> {
    Q_OBJECT
public:
    using BlocAdapter::BlocAdapter;

    Q_INVOKABLE void checkLocationService() { bloc()->add(CheckLocationService{}); }
};

} // namespace korvane
