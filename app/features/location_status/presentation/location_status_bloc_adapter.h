#pragma once

#include "app/common/bloc/bloc_adapter.h"
#include "app/features/location_status/presentation/location_status_bloc.h"

namespace korvane {

// The LocationStatusBloc as views see it: whether the location service is on and one invokable
// per event.
class LocationStatusBlocAdapter : public BlocAdapter<LocationStatusBloc> {
    Q_OBJECT
    // the location service is on (LocationStatusEnabled); in every other state (not asked yet,
    // off, or not readable) the page asks for it
    Q_PROPERTY(bool locationOn READ locationOn NOTIFY stateChanged)
public:
    using BlocAdapter::BlocAdapter;

    bool locationOn() const { return std::holds_alternative<LocationStatusEnabled>(current()); }

    Q_INVOKABLE void checkLocationStatus() { bloc()->add(CheckLocationStatus{}); }
    Q_INVOKABLE void enableLocation() { bloc()->add(EnableLocation{}); }
};

} // namespace korvane
