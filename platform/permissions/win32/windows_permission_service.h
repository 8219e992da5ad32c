#pragma once

#include "platform/permissions/permission_service.h"

namespace korvane {

// Windows keeps no run-time prompt for desktop applications: location access is what the user
// set in the privacy settings. A location request reads those switches; a switch turned off
// for the whole device is "restricted", one turned off for the user or for desktop
// applications is "denied" (the user can turn it on again). Bluetooth needs no permission.
class WindowsPermissionService final : public PermissionService {
public:
    QCoro::Task<PermissionStatuses> request(std::vector<Permission> permissions) override;
};

} // namespace korvane
