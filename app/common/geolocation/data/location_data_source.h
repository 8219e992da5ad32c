/*
 * Keeps a LocationService behind an interface that declares no operations.
 */
#pragma once

#include "platform/location/location_service.h"

#include <memory>

namespace korvane {

// Position data from the location facility.
class ILocationDataSource {
public:
    // Virtual, so that deleting through the interface also releases the implementation's share of
    // the service.
    virtual ~ILocationDataSource() = default;
};

class LocalLocationDataSource final : public ILocationDataSource {
public:
    explicit LocalLocationDataSource(std::shared_ptr<LocationService> service)
        : m_service(std::move(service))
    {
    }

private:
    std::shared_ptr<LocationService> m_service;
};

} // namespace korvane
