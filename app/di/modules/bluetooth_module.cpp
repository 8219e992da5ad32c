/*
 * Registers the services for Bluetooth status, scanning and connecting. Only the hardware list is
 * loaded during the call; the other registrations store builders that fetch their dependencies
 * from the locator when a service is requested. BleCentral is not registered here and must be
 * available before the adapter controller, the scanner or the connector is built. The blocs are
 * factories over shared repositories.
 */
#include "app/di/modules/bluetooth_module.h"

#include "app/features/bluetooth_status/data/bluetooth_local_status_repository.h"
#include "app/features/bluetooth_status/presentation/bluetooth_status_bloc.h"
#include "app/features/connect/data/bluetooth_connect_repository.h"
#include "app/features/connect/data/local_bluetooth_connect.h"
#include "app/features/device/data/hw_definitions/local_hw_definitions_data_source.h"
#include "app/features/device/data/mapper/device_mapper.h"
#include "app/features/device/data/repository/devices_repository.h"
#include "app/features/device/data/scanner/local_bluetooth_scanner.h"
#include "app/features/device/domain/history/device_history.h"
#include "app/features/device/presentation/scan/scan_bloc.h"

namespace korvane {

// The builders keep a reference to the locator, so it must outlive them. If loading the hardware
// list throws, the exception leaves before the first registration, and none of the services below
// is registered.
QCoro::Task<> initializeBluetoothModule(ServiceLocator& locator)
{
    // Registers, in this order: the hardware definitions list, BluetoothAdapterController, DeviceScanner,
    // ConnectDataSource, BluetoothAdapterStateToBluetoothStatus, DeviceMapper, BluetoothStatusRepository,
    // IConnectRepository, IScanRepository, BluetoothStatusBloc, ScanBloc, DeviceHistory.

    // bt 1: the hardware list, read once from the assets
    locator.registerSingleton<QList<HWDefinition>>(
        std::make_shared<QList<HWDefinition>>(co_await LocalHWDefenitionsDataSource().load()));
    // bt 2
    locator.registerLazySingleton<BluetoothAdapterController>(
        [&locator] { return std::make_shared<LocalBluetoothAdapterController>(locator.get<BleCentral>()); });
    // bt 3: the one scanner every user shares
    locator.registerLazySingleton<DeviceScanner>(
        [&locator] { return std::make_shared<LocalBluetoothScanner>(locator.get<BleCentral>()); });
    // bt 4
    locator.registerLazySingleton<ConnectDataSource>([&locator] {
        // The connector receives the same DeviceScanner as the scan repository in step 9, so
        // connecting and scanning work on one scanner object.
        return std::make_shared<LocalBluetoothConnect>(locator.get<BleCentral>(), locator.get<DeviceScanner>());
    });
    // bt 5
    locator.registerLazySingleton<BluetoothAdapterStateToBluetoothStatus>(
        [] { return std::make_shared<BluetoothAdapterStateToBluetoothStatus>(); });
    // bt 6
    locator.registerLazySingleton<DeviceMapper>(
        [&locator] { return std::make_shared<DeviceMapper>(*locator.get<QList<HWDefinition>>()); });
    // bt 7
    locator.registerLazySingleton<BluetoothStatusRepository>([&locator] {
        // Building the repository also builds the adapter controller and the status converter if
        // nothing has requested them yet.
        return std::make_shared<BluetoothLocalStatusRepository>(
            locator.get<BluetoothAdapterController>(), locator.get<BluetoothAdapterStateToBluetoothStatus>());
    });
    // bt 8
    locator.registerLazySingleton<IConnectRepository>(
        [&locator] { return std::make_shared<BluetoothConnectRepository>(locator.get<ConnectDataSource>()); });
    // bt 9
    locator.registerLazySingleton<IScanRepository>([&locator] {
        // The first request for this repository can build the mapper too, which dereferences the
        // hardware list. Step 1 has to have registered that list by then.
        return std::make_shared<DevicesRepository>(locator.get<DeviceScanner>(), locator.get<DeviceMapper>());
    });
    // bt 10
    locator.registerFactory<BluetoothStatusBloc>(
        [&locator] { return std::make_shared<BluetoothStatusBloc>(locator.get<BluetoothStatusRepository>()); });
    // bt 11
    locator.registerFactory<ScanBloc>(
        [&locator] { return std::make_shared<ScanBloc>(locator.get<IScanRepository>()); });
    // bt 12: the recent signal and readings of the listed devices, on the locator's Clock when registered
    locator.registerLazySingleton<DeviceHistory>([&locator] {
        // The check runs when the history is first built, not during this call, so a Clock
        // registered later but before the first request is still used.
        return std::make_shared<DeviceHistory>(locator.isRegistered<Clock>() ? locator.get<Clock>() : systemClock());
    });
    co_return;
}

} // namespace korvane
