#include "app/startup/init_dependencies.h"

#include "app/di/modules/bluetooth_module.h"
#include "app/di/modules/core_module.h"
#include "app/di/modules/location_module.h"
#include "app/di/modules/permissions_module.h"
#include "app/di/modules/user_data_module.h"

namespace korvane {

std::vector<InitStage> registrationStages()
{
    return {
        [](ServiceLocator& locator) { return initializeCoreServices(locator); },
        initializeBluetoothModule,
        initializeUserDataModule,
        initializeLocationServices,
        initializePermissions,
    };
}

QCoro::Task<> initDependencies(ServiceLocator& locator, std::vector<InitStage> stages)
{
    for (const InitStage& stage : stages) {
        co_await stage(locator);
    }
}

} // namespace korvane
