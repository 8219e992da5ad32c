/*
 * Registers the services for positions and for the location status as builders, so nothing is
 * built during the call. The data source, the status repository and LocationServiceBloc all draw
 * on the same LocationService.
 */
#include "app/di/modules/location_module.h"

#include "app/common/geolocation/data/location_data_source.h"
#include "app/common/geolocation/data/location_data_to_location.h"
#include "app/common/geolocation/data/location_repository.h"
#include "app/common/geolocation/presentation/location_service_bloc.h"
#include "app/features/location_status/data/local_location_status_repository.h"
#include "app/features/location_status/presentation/location_status_bloc.h"
#include "platform/location/location_service.h"

namespace korvane {

// The builders refer to the locator after this coroutine has ended, so it must outlive them.
QCoro::Task<> initializeLocationServices(ServiceLocator& locator)
{
    // loc 1: the system location service of this platform
    locator.registerLazySingleton<LocationService>([] { return createPlatformLocationService(); });
    // loc 2–5
    locator.registerLazySingleton<ILocationDataSource>(
        [&locator] { return std::make_shared<LocalLocationDataSource>(locator.get<LocationService>()); });
    locator.registerLazySingleton<LocationDataToLocation>([] { return std::make_shared<LocationDataToLocation>(); });
    // Combines the data source with the converter; both are resolved on the first request.
    locator.registerLazySingleton<ILocationRepository>([&locator] {
        return std::make_shared<LocationRepository>(
            locator.get<ILocationDataSource>(), locator.get<LocationDataToLocation>());
    });
    // Goes to the location service directly, without the data source used for positions.
    locator.registerLazySingleton<ILocationStatusRepository>(
        [&locator] { return std::make_shared<LocalLocationStatusRepository>(locator.get<LocationService>()); });
    // loc 6–7
    locator.registerFactory<LocationServiceBloc>(
        [&locator] { return std::make_shared<LocationServiceBloc>(locator.get<LocationService>()); });
    // Each request builds a new bloc, while the repository behind it is shared.
    locator.registerFactory<LocationStatusBloc>(
        [&locator] { return std::make_shared<LocationStatusBloc>(locator.get<ILocationStatusRepository>()); });
    // Nothing above is awaited; this statement is what makes the function a coroutine that yields
    // its Task.
    co_return;
}

} // namespace korvane
