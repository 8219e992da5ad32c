/*
 * Declares the event, the states and the bloc that asks a LocationService whether it is on. The
 * state stays LocationServiceInitial until a first check has finished.
 */
#pragma once

#include "base/bloc/bloc.h"
#include "platform/location/location_service.h"

#include <QString>

#include <memory>
#include <variant>

namespace korvane {

struct CheckLocationService {};
using LocationServiceEvent = std::variant<CheckLocationService>;

struct LocationServiceInitial {
    // The states carry no data, so two state variants are equal exactly when they hold the same
    // alternative.
    bool operator==(const LocationServiceInitial&) const = default;
};
struct LocationServiceEnabled {
    bool operator==(const LocationServiceEnabled&) const = default;
};
struct LocationServiceDisabled {
    bool operator==(const LocationServiceDisabled&) const = default;
};
using LocationServiceState = std::variant<LocationServiceInitial, LocationServiceEnabled, LocationServiceDisabled>;

// Gives the state's type name, such as "LocationServiceEnabled".
QString stateName(const LocationServiceState& state);

// Whether positions can be obtained from the location facility. No view drives it.
class LocationServiceBloc final : public Bloc<LocationServiceEvent, LocationServiceState> {
public:
    explicit LocationServiceBloc(std::shared_ptr<LocationService> location);

private:
    std::shared_ptr<LocationService> m_location;
};

} // namespace korvane
