#pragma once

namespace korvane {

// Positions for the domain. Nothing asks for a position: the scan only needs the location
// service to be on (see ILocationStatusRepository).
class ILocationRepository {
public:
    virtual ~ILocationRepository() = default;
};

} // namespace korvane
