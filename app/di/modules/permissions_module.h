#pragma once

#include "app/di/service_locator.h"

#include <qcoro/qcorotask.h>

namespace korvane {

// Start-up stage: registers PermissionsDataSource, IPermissionsRepository, BluetoothPermissionBloc,
// LocationPermissionBloc.
QCoro::Task<> initializePermissions(ServiceLocator& locator);

} // namespace korvane
