#pragma once

#include "app/common/bloc/bloc_adapter.h"
#include "app/features/permissions/presentation/location_permission_bloc.h"

namespace korvane {

// The LocationPermissionBloc as views see it: what the permission's state means for a page and
// one invokable per event.
class LocationPermissionBlocAdapter : public BlocAdapter<LocationPermissionBloc> {
    Q_OBJECT
    // LocationPermissionGranted
    Q_PROPERTY(bool granted READ granted NOTIFY stateChanged)
    // LocationPermissionPermanentlyDenied: asking again is pointless, only the system settings help
    Q_PROPERTY(bool permanentlyDenied READ permanentlyDenied NOTIFY stateChanged)
    // LocationPermissionError: the permission could not be read
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
public:
    using BlocAdapter::BlocAdapter;

    bool granted() const { return std::holds_alternative<LocationPermissionGranted>(current()); }
    bool permanentlyDenied() const { return std::holds_alternative<LocationPermissionPermanentlyDenied>(current()); }
    bool failed() const { return std::holds_alternative<LocationPermissionError>(current()); }

    Q_INVOKABLE void requestLocationPermission() { bloc()->add(RequestLocationPermission{}); }
};

} // namespace korvane
