/*
 * Registers the chain from permission data source to repository to blocs as builders that run on
 * request. The platform permission service is created inside the data source's builder and is not
 * registered itself.
 */
#include "app/di/modules/permissions_module.h"

#include "app/features/permissions/data/permissions_data_source.h"
#include "app/features/permissions/data/permissions_repository.h"
#include "app/features/permissions/presentation/bluetooth_permission_bloc.h"
#include "app/features/permissions/presentation/location_permission_bloc.h"
#include "platform/permissions/permission_service.h"

namespace korvane {

QCoro::Task<> initializePermissions(ServiceLocator& locator)
{
    // perm 1–2 (the data source asks the permission service of this platform)
    locator.registerLazySingleton<PermissionsDataSource>(
        [] { return std::make_shared<LocalPermissionsDataSource>(createPlatformPermissionService()); });
    // Both blocs below receive this one repository, and through it the same data source.
    locator.registerLazySingleton<IPermissionsRepository>(
        [&locator] { return std::make_shared<PermissionsRepository>(locator.get<PermissionsDataSource>()); });
    // perm 3–4
    locator.registerFactory<BluetoothPermissionBloc>(
        [&locator] { return std::make_shared<BluetoothPermissionBloc>(locator.get<IPermissionsRepository>()); });
    locator.registerFactory<LocationPermissionBloc>(
        [&locator] { return std::make_shared<LocationPermissionBloc>(locator.get<IPermissionsRepository>()); });
    // Makes the function a coroutine although it awaits nothing, so callers can await it like the
    // other start-up stages.
    co_return;
}

} // namespace korvane
