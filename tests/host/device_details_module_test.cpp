/*
 * Setting up the device details module fills a service locator with a data source bound to one
 * host key, a repository and a state machine; disposing it takes those three out again. The tests
 * do this directly and through the module registry, where the key arrives as an argument. In both
 * cases a BLE central is registered beforehand, and it belongs to the caller.
 */
#include "app/features/host_device_data_bus/data/host_device_data_source.h"
#include "app/features/host_device_data_bus/device_details_module.h"
#include "app/features/host_device_data_bus/domain/i_host_device_data_bus_repository.h"
#include "app/features/host_device_data_bus/presentation/host_device_data_bus_bloc.h"
#include "platform/ble/simulated/simulated_ble_central.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

    TEST(DeviceDetailsModule, RegistersTheHostsServicesForThePageAndRemovesThem)
    {
        ServiceLocator locator;
        locator.registerSingleton<BleCentral>(std::make_shared<SimulatedBleCentral>(SimulatedScenario{}));
        test::runTask(initializeDeviceDetailsModule(locator, DeviceKey{QStringLiteral("E0:6A:3D:00:00:01")}));

        auto source = std::dynamic_pointer_cast<HostDeviceDataSource>(locator.get<IHostDataSource>());
        // A null here means another implementation was registered; the assertion stops the test
        // before the pointer is dereferenced.
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->deviceKey().str, "E0:6A:3D:00:00:01");
        EXPECT_EQ(locator.get<IHostDataSource>(), source) << "one data source for the page";
        EXPECT_NE(locator.get<IHostDeviceDataBusRepository>(), nullptr);
        auto bloc = locator.get<HostDeviceDataBusBloc>();
        ASSERT_NE(bloc, nullptr);
        EXPECT_EQ(locator.get<HostDeviceDataBusBloc>(), bloc) << "one state machine for the page";
        EXPECT_TRUE(bloc->is<HostDeviceDataBusInitial>());

        // a second initialization keeps what is registered
        test::runTask(initializeDeviceDetailsModule(locator, DeviceKey{QStringLiteral("11:22:33:44:55:66")}));
        // The second key is dropped without an error. Moving to another host therefore takes a
        // dispose before the next initialization.
        EXPECT_EQ(locator.get<IHostDataSource>(), source);

        disposeDeviceDetailsModule(locator);
        EXPECT_FALSE(locator.isRegistered<IHostDataSource>());
        EXPECT_FALSE(locator.isRegistered<IHostDeviceDataBusRepository>());
        EXPECT_FALSE(locator.isRegistered<HostDeviceDataBusBloc>());
        // The central was registered by the caller, so disposing the module must leave it for
        // other users.
        EXPECT_TRUE(locator.isRegistered<BleCentral>());
        EXPECT_NO_THROW(disposeDeviceDetailsModule(locator)) << "removing twice is harmless";
    }

    TEST(DeviceDetailsModule, IsNamedInTheModuleRegistryWithTheHostsKeyAsArgument)
    {
        ModuleRegistry registry;
        registerDeviceDetailsModule(registry);
        ServiceLocator locator;
        locator.registerSingleton<BleCentral>(std::make_shared<SimulatedBleCentral>(SimulatedScenario{}));

        // The key may come as a plain string or as a map holding it under "str"; both must lead to
        // the same data source.
        for (const QVariant& argument : {QVariant(QStringLiteral("E0:6A:3D:00:00:01")),
                 QVariant(QVariantMap{{QStringLiteral("str"), QStringLiteral("E0:6A:3D:00:00:01")}})}) {
            auto module = registry.module(QStringLiteral("deviceDetails"), {argument});
            ASSERT_TRUE(module.has_value());
            test::runTask(module->initialize(locator));
            EXPECT_EQ(std::dynamic_pointer_cast<HostDeviceDataSource>(locator.get<IHostDataSource>())->deviceKey().str,
                "E0:6A:3D:00:00:01");
            // Needed between the passes: initialization keeps an existing source, so the second
            // argument form would otherwise go unchecked.
            module->dispose(locator);
            EXPECT_FALSE(locator.isRegistered<IHostDataSource>());
        }

        auto withoutKey = registry.module(QStringLiteral("deviceDetails"), {});
        // A missing key shows up when the module is initialized, not when it is looked up, and
        // nothing stays registered after the throw.
        EXPECT_THROW(test::runTask(withoutKey->initialize(locator)), std::invalid_argument);
        EXPECT_FALSE(locator.isRegistered<IHostDataSource>());
    }

} // namespace
} // namespace korvane
