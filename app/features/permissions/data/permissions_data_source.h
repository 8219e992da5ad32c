#pragma once

#include "platform/permissions/permission_service.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace korvane {

// The permissions that scanning needs.
class PermissionsDataSource {
public:
    virtual ~PermissionsDataSource() = default;
    virtual QCoro::Task<PermissionStatus> requestBluetoothPermissions() = 0;
    // Throws LocationPermissionException when the permission service fails.
    virtual QCoro::Task<PermissionStatus> requestLocationPermissions() = 0;
};

class LocalPermissionsDataSource final : public PermissionsDataSource {
public:
    explicit LocalPermissionsDataSource(std::shared_ptr<PermissionService> service);

    // Bluetooth needs no permission on the supported systems: granted, without a prompt.
    QCoro::Task<PermissionStatus> requestBluetoothPermissions() override;
    QCoro::Task<PermissionStatus> requestLocationPermissions() override;

    // The first status that is not granted, in request order; granted when all are (or none).
    static PermissionStatus checkPermissionStatuses(const PermissionStatuses& statuses);

private:
    std::shared_ptr<PermissionService> m_service;
};

} // namespace korvane
