/*
 * Answers permission requests from the Windows location switches without prompting; permissions
 * other than location are granted outright.
 */
#include "platform/permissions/win32/windows_permission_service.h"

#include "platform/location/win32/location_consent.h"

namespace korvane {
namespace {

    PermissionStatus locationAccess()
    {
        using win32::ConsentValue;
        // The device-wide switch is tested first, so if it and the user's switch are both off the
        // answer is restricted, not denied.
        if (win32::deviceLocationConsent() == ConsentValue::deny) {
            return PermissionStatus::restricted;
        }
        if (win32::userLocationConsent() == ConsentValue::deny
            || win32::desktopAppsLocationConsent() == ConsentValue::deny) {
            return PermissionStatus::denied;
        }
        // Only an explicit deny blocks; any other consent value counts as granted.
        return PermissionStatus::granted;
    }

} // namespace

QCoro::Task<PermissionStatuses> WindowsPermissionService::request(std::vector<Permission> permissions)
{
    PermissionStatuses statuses;
    statuses.reserve(permissions.size());
    for (Permission permission : permissions) {
        statuses.emplace_back(
            permission, permission == Permission::location ? locationAccess() : PermissionStatus::granted);
    }
    co_return statuses;
}

} // namespace korvane
