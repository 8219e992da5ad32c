/*
 * Lists the registration stages and awaits them in order. An exception from a stage leaves the
 * loop, so the stages after it do not run.
 */
#include "app/startup/init_dependencies.h"

#include "app/di/modules/bluetooth_module.h"
#include "app/di/modules/core_module.h"
#include "app/di/modules/location_module.h"
#include "app/di/modules/permissions_module.h"
#include "app/di/modules/user_data_module.h"

namespace korvane {

namespace {

    QCoro::Task<> initializeRadioAndBluetoothModule(ServiceLocator& locator, std::exception_ptr radioFailure)
    {
        // Rethrown inside the coroutine, the stored error surfaces when this stage is awaited,
        // after the core services are done.
        if (radioFailure) {
            std::rethrow_exception(radioFailure);
        }
        co_await initializeBluetoothModule(locator);
    }

} // namespace

std::vector<InitStage> registrationStages(std::exception_ptr radioFailure)
{
    return {
        [](ServiceLocator& locator) { return initializeCoreServices(locator); },
        [radioFailure](ServiceLocator& locator) { return initializeRadioAndBluetoothModule(locator, radioFailure); },
        initializeUserDataModule,
        initializeLocationServices,
        initializePermissions,
    };
}

// The stages are taken by value, so the callables live in the coroutine's frame across its
// suspensions.
QCoro::Task<> initDependencies(ServiceLocator& locator, std::vector<InitStage> stages)
{
    for (const InitStage& stage : stages) {
        co_await stage(locator);
    }
}

} // namespace korvane
