#pragma once

#include "platform/location/location_service.h"

namespace korvane {

// For systems without a location switch: the service is always on, there is nothing to open,
// and its status never changes.
class AlwaysOnLocationService final : public LocationService {
    Q_OBJECT
public:
    QCoro::Task<bool> isLocationServiceEnabled() override { co_return true; }
    QCoro::Task<bool> serviceEnabled() override { co_return true; }
    QCoro::Task<> openLocationSettings() override { co_return; }
};

} // namespace korvane
