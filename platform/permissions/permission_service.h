#pragma once

#include <qcoro/qcorotask.h>

#include <memory>
#include <utility>
#include <vector>

namespace korvane {

// The permissions the application may need.
enum class Permission { location, bluetoothScan, bluetoothConnect };

// What the system answered for one permission.
enum class PermissionStatus { denied, granted, restricted, limited, permanentlyDenied, provisional };

// One answer per requested permission, in the order of the request.
using PermissionStatuses = std::vector<std::pair<Permission, PermissionStatus>>;

// The system's permission service: asks for permissions (with the system prompt where the
// platform has one) and reports the resulting status of each.
class PermissionService {
public:
    virtual ~PermissionService() = default;
    virtual QCoro::Task<PermissionStatuses> request(std::vector<Permission> permissions) = 0;
};

// Where the system keeps no permission for an application: everything is granted, no prompt.
class GrantingPermissionService final : public PermissionService {
public:
    QCoro::Task<PermissionStatuses> request(std::vector<Permission> permissions) override;
};

// The back end of this platform: on Windows the location access switches, elsewhere granting.
std::shared_ptr<PermissionService> createPlatformPermissionService();

} // namespace korvane
