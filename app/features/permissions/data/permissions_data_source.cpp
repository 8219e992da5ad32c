/*
 * Asks the platform for the location permission and reduces its answer to a single status, while
 * the Bluetooth request is answered as granted without asking. Failures of the location request
 * leave here as one exception type, LocationPermissionException.
 */
#include "app/features/permissions/data/permissions_data_source.h"

#include "app/features/permissions/data/permissions_exceptions.h"

#include <optional>

namespace korvane {

LocalPermissionsDataSource::LocalPermissionsDataSource(std::shared_ptr<PermissionService> service)
    : m_service(std::move(service))
{
}

QCoro::Task<PermissionStatus> LocalPermissionsDataSource::requestBluetoothPermissions()
{
    co_return PermissionStatus::granted;
}

QCoro::Task<PermissionStatus> LocalPermissionsDataSource::requestLocationPermissions()
{
    auto service = m_service;
    // Success returns inside the try block, so the throw below is reached only after a handler has
    // set this. The original stack trace is kept where the error has one.
    std::optional<StackTrace> failedAt;
    std::vector<Permission> permissions(1, Permission::location);
    try {
        const PermissionStatuses statuses = co_await service->request(std::move(permissions));
        co_return checkPermissionStatuses(statuses);
    } catch (const AppException& error) {
        failedAt = error.stackTrace();
    } catch (const Failure& error) {
        failedAt = error.stackTrace();
    } catch (...) {
        failedAt = StackTrace::current();
    }
    throw LocationPermissionException({}, failedAt); // the default message
}

// The first status that is not granted decides: granted followed by denied gives denied. An empty
// set gives granted.
PermissionStatus LocalPermissionsDataSource::checkPermissionStatuses(const PermissionStatuses& statuses)
{
    for (const auto& [permission, status] : statuses) {
        if (status != PermissionStatus::granted) {
            return status;
        }
    }
    return PermissionStatus::granted;
}

} // namespace korvane
