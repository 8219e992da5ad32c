#include "app/di/modules/user_data_module.h"

#include "app/features/device_user_data/data/device_user_data_repository.h"
#include "app/features/device_user_data/data/local_storage_loader.h"
#include "app/features/device_user_data/presentation/device_user_data_bloc.h"
#include "app/features/device_user_data/data/hive_service.h"

namespace korvane {

QCoro::Task<> initializeUserDataModule(ServiceLocator& locator)
{
    ServiceLocator* services = &locator;
    // ud 1: the box of device names opened at start-up
    locator.registerLazySingleton<DeviceUserDataSource>(
        [services] { return std::make_shared<LocalStorageLoader>(services->get<HiveInstance>()); });
    // ud 2: the repository with an empty cache
    locator.registerLazySingleton<IDeviceUserDataRepository>(
        [services] { return std::make_shared<DeviceUserDataRepository>(services->get<DeviceUserDataSource>()); });
    // ud 3: a new state machine for every request
    locator.registerFactory<DeviceUserDataBloc>(
        [services] { return std::make_shared<DeviceUserDataBloc>(services->get<IDeviceUserDataRepository>()); });
    co_return;
}

} // namespace korvane
