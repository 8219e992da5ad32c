#pragma once

#include "app/di/service_locator.h"

#include <qcoro/qcorotask.h>

namespace korvane {

// Start-up stage: registers DeviceUserDataSource, IDeviceUserDataRepository, DeviceUserDataBloc.
QCoro::Task<> initializeUserDataModule(ServiceLocator& locator);

} // namespace korvane
