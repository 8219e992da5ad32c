#pragma once

#include "app/common/geolocation/domain/location.h"

namespace korvane {

// A position as the location facility reports it.
struct LocationData {
    double latitude = 0;
    double longitude = 0;
    double accuracy = 0;
};

// Maps the facility's position data to the domain Location.
class LocationDataToLocation {
public:
    Location map(const LocationData& data) const { return Location{data.latitude, data.longitude, data.accuracy}; }
};

} // namespace korvane
