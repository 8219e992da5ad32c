/*
 * Answers each requested permission with granted, and chooses at compile time which service the
 * platform gets.
 */
#include "platform/permissions/permission_service.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include "platform/permissions/win32/windows_permission_service.h"
#endif

namespace korvane {

// Nothing is awaited, so the task is already complete when the call returns; an empty request
// gives an empty list.
QCoro::Task<PermissionStatuses> GrantingPermissionService::request(std::vector<Permission> permissions)
{
    PermissionStatuses statuses;
    statuses.reserve(permissions.size());
    for (Permission permission : permissions) {
        statuses.emplace_back(permission, PermissionStatus::granted);
    }
    co_return statuses;
}

std::shared_ptr<PermissionService> createPlatformPermissionService()
{
#ifdef Q_OS_WIN
    return std::make_shared<WindowsPermissionService>();
#else
    return std::make_shared<GrantingPermissionService>();
#endif
}

} // namespace korvane
