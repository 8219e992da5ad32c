/*
 * Defines the event, states and state machine for location access. The single event starts a
 * repository request, whose status or PermissionFailure decides the next state. The states are
 * empty types, so views and comparisons depend only on which alternative is held.
 */
#pragma once

#include "base/bloc/bloc.h"
#include "app/features/permissions/domain/permissions_repository.h"

#include <QString>

#include <memory>
#include <variant>

namespace korvane {

struct RequestLocationPermission {};
using LocationPermissionEvent = std::variant<RequestLocationPermission>;

// The state before the first request has finished; it says nothing about whether access was
// granted earlier.
struct LocationPermissionBlocInitial {
    bool operator==(const LocationPermissionBlocInitial&) const = default;
};
struct LocationPermissionGranted {
    bool operator==(const LocationPermissionGranted&) const = default;
};
struct LocationPermissionDenied {
    bool operator==(const LocationPermissionDenied&) const = default;
};
struct LocationPermissionPermanentlyDenied {
    bool operator==(const LocationPermissionPermanentlyDenied&) const = default;
};
// The request ended in a PermissionFailure, so there is no status to show; a refusal gives one of
// the two denied states instead.
struct LocationPermissionError {
    bool operator==(const LocationPermissionError&) const = default;
};
using LocationPermissionState = std::variant<LocationPermissionBlocInitial, LocationPermissionGranted,
    LocationPermissionDenied, LocationPermissionPermanentlyDenied, LocationPermissionError>;

// Uses the variant index, so the order of the alternatives and the name table must change
// together.
QString stateName(const LocationPermissionState& state);

// Location access. A failed request gives LocationPermissionError and one failure report.
class LocationPermissionBloc final : public Bloc<LocationPermissionEvent, LocationPermissionState> {
public:
    explicit LocationPermissionBloc(std::shared_ptr<IPermissionsRepository> repository);

private:
    std::shared_ptr<IPermissionsRepository> m_repository;
};

} // namespace korvane
