/*
 * Passes the data source's permission status through unchanged and turns a
 * LocationPermissionException into the failure type named by the calling method. The exception is
 * logged here and goes no further; only its stack trace lives on in the failure.
 */
#include "app/features/permissions/data/permissions_repository.h"

#include "app/common/errors/error_handlers.h"
#include "app/features/permissions/data/permissions_exceptions.h"
#include "app/features/permissions/domain/permission_failures.h"

#include <optional>

namespace korvane {
namespace {

    // Runs one request of the data source; a LocationPermissionException becomes `FailureType`.
    template <typename FailureType> QCoro::Task<PermissionStatus> mapped(QCoro::Task<PermissionStatus> request)
    {
        std::optional<StackTrace> failedAt;
        try {
            co_return co_await std::move(request);
        } catch (const LocationPermissionException& exception) {
            AppExceptionHandler::instance().localLog(exception);
            failedAt = exception.stackTrace();
        }
        // The empty message selects the failure's own default text, while the trace still points
        // to where the exception arose.
        throw FailureType({}, failedAt);
    }

} // namespace

PermissionsRepository::PermissionsRepository(std::shared_ptr<PermissionsDataSource> dataSource)
    : m_dataSource(std::move(dataSource))
{
}

// Makes the same data-source call as requestBluetoothPermissions, so both get their status in the
// same way.
QCoro::Task<PermissionStatus> PermissionsRepository::checkBluetoothPermission()
{
    // The copy in the coroutine frame keeps the data source alive across the await, even if the
    // repository goes away.
    auto dataSource = m_dataSource;
    co_return co_await mapped<BluetoothPermissionFailure>(dataSource->requestBluetoothPermissions());
}

QCoro::Task<PermissionStatus> PermissionsRepository::requestBluetoothPermissions()
{
    auto dataSource = m_dataSource;
    co_return co_await mapped<BluetoothPermissionFailure>(dataSource->requestBluetoothPermissions());
}

QCoro::Task<PermissionStatus> PermissionsRepository::requestLocationPermissions()
{
    auto dataSource = m_dataSource;
    co_return co_await mapped<LocationPermissionFailure>(dataSource->requestLocationPermissions());
}

} // namespace korvane
