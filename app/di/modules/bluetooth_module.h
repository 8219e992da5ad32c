#pragma once

#include "app/di/service_locator.h"

#include <qcoro/qcorotask.h>

namespace korvane {

// Start-up stage: registers the hardware definitions list, BluetoothAdapterController, DeviceScanner,
// ConnectDataSource, BluetoothAdapterStateToBluetoothStatus, DeviceMapper, BluetoothStatusRepository,
// IConnectRepository, IScanRepository, BluetoothStatusBloc, ScanBloc.
QCoro::Task<> initializeBluetoothModule(ServiceLocator& locator);

} // namespace korvane
