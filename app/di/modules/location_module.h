#pragma once

#include "app/di/service_locator.h"

#include <qcoro/qcorotask.h>

namespace korvane {

// Start-up stage: registers the location service, ILocationDataSource, LocationDataToLocation, ILocationRepository,
// ILocationStatusRepository, LocationServiceBloc, LocationStatusBloc.
QCoro::Task<> initializeLocationServices(ServiceLocator& locator);

} // namespace korvane
