/*
 * Wires the host data source, repository and bloc into the service locator for one device. Each
 * factory resolves the layer below it through the locator when it runs. The module registry
 * receives an initializer, which takes the host's MAC from the arguments, and a disposer, which
 * removes the three registrations.
 */
#include "app/features/host_device_data_bus/device_details_module.h"

#include "app/features/host_device_data_bus/data/host_device_data_bus_repository.h"
#include "app/features/host_device_data_bus/data/host_device_data_source.h"
#include "app/features/host_device_data_bus/presentation/host_device_data_bus_bloc.h"

#include <QVariantMap>

#include <stdexcept>

namespace korvane {

namespace {

    // The check lets disposal run twice, or after a partial initialization, without unregistering
    // an absent type.
    template <typename T> void unregisterIfPresent(ServiceLocator& locator)
    {
        if (locator.isRegistered<T>()) {
            locator.unregister<T>();
        }
    }

    // Reads the first argument only, either as plain text or as a map holding the text under
    // "str". The MAC format is not checked here; the data source does that when it opens the bus.
    DeviceKey deviceKeyArgument(const QVariantList& arguments)
    {
        QString mac;
        if (!arguments.isEmpty()) {
            const QVariant& argument = arguments.first();
            mac = argument.canConvert<QVariantMap>() && argument.typeId() != QMetaType::QString
                ? argument.toMap().value(QStringLiteral("str")).toString()
                : argument.toString();
        }
        // A map without "str" also ends here, since its missing value converts to empty text.
        if (mac.trimmed().isEmpty()) {
            throw std::invalid_argument("The \"deviceDetails\" module needs the host's MAC text as its argument");
        }
        return DeviceKey{mac.trimmed()};
    }

    // a coroutine, so that a missing argument fails the task rather than the call that makes it
    QCoro::Task<> initializeWithArguments(ServiceLocator& locator, QVariantList arguments)
    {
        co_await initializeDeviceDetailsModule(locator, deviceKeyArgument(arguments));
    }

} // namespace

QCoro::Task<> initializeDeviceDetailsModule(ServiceLocator& locator, DeviceKey deviceKey)
{
    // The factories keep this address and use it later, so the locator must outlive them.
    ServiceLocator* services = &locator;
    // An existing registration wins: initializing again with another device key keeps the earlier
    // key until the module is disposed.
    if (!locator.isRegistered<IHostDataSource>()) {
        locator.registerLazySingleton<IHostDataSource>([services, deviceKey]() -> std::shared_ptr<IHostDataSource> {
            // time limits registered in the locator (tests) replace the production values
            const WriteNotifyTiming timing = services->isRegistered<WriteNotifyTiming>()
                ? *services->get<WriteNotifyTiming>()
                : WriteNotifyTiming{};
            return std::make_shared<HostDeviceDataSource>(deviceKey, services->get<BleCentral>(), timing);
        });
    }
    if (!locator.isRegistered<IHostDeviceDataBusRepository>()) {
        locator.registerLazySingleton<IHostDeviceDataBusRepository>(
            [services]() -> std::shared_ptr<IHostDeviceDataBusRepository> {
                return std::make_shared<HostDeviceDataBusRepository>(services->get<IHostDataSource>());
            });
    }
    if (!locator.isRegistered<HostDeviceDataBusBloc>()) {
        locator.registerLazySingleton<HostDeviceDataBusBloc>([services]() -> std::shared_ptr<HostDeviceDataBusBloc> {
            return std::make_shared<HostDeviceDataBusBloc>(services->get<IHostDeviceDataBusRepository>());
        });
    }
    // Nothing is awaited above; this statement makes the function a coroutine, and the
    // registrations are done by the time the call returns its task.
    co_return;
}

void disposeDeviceDetailsModule(ServiceLocator& locator)
{
    // The repository holds its own shared pointer to the data source, so a source already in use
    // can outlive its registration.
    unregisterIfPresent<IHostDataSource>(locator);
    unregisterIfPresent<IHostDeviceDataBusRepository>(locator);
    unregisterIfPresent<HostDeviceDataBusBloc>(locator);
}

void registerDeviceDetailsModule(ModuleRegistry& registry)
{
    registry.add(
        kDeviceDetailsModule, ModuleRegistry::Initializer(initializeWithArguments), disposeDeviceDetailsModule);
}

} // namespace korvane
