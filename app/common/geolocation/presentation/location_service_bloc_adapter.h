#pragma once

#include "app/common/bloc/bloc_adapter.h"
#include "app/common/geolocation/presentation/location_service_bloc.h"

namespace korvane {

// The LocationServiceBloc as views see it: whether the service is on and one invokable per event.
class LocationServiceBlocAdapter : public BlocAdapter<LocationServiceBloc> {
    Q_OBJECT
    // LocationServiceEnabled
    Q_PROPERTY(bool serviceOn READ serviceOn NOTIFY stateChanged)
public:
    using BlocAdapter::BlocAdapter;

    bool serviceOn() const { return std::holds_alternative<LocationServiceEnabled>(current()); }

    Q_INVOKABLE void checkLocationService() { bloc()->add(CheckLocationService{}); }
};

} // namespace korvane
