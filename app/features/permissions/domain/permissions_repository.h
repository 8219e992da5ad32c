#pragma once

#include "platform/permissions/permission_service.h"

#include <qcoro/qcorotask.h>

namespace korvane {

// The permissions that scanning needs; data-source errors come out as PermissionFailures.
class IPermissionsRepository {
public:
    virtual ~IPermissionsRepository() = default;
    virtual QCoro::Task<PermissionStatus> checkBluetoothPermission() = 0;
    virtual QCoro::Task<PermissionStatus> requestBluetoothPermissions() = 0;
    virtual QCoro::Task<PermissionStatus> requestLocationPermissions() = 0;
};

} // namespace korvane
