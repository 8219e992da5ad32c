/*
 * Answers the location status questions by passing them to the platform's location service and
 * reducing its status changes to on or off.
 */
#include "app/features/location_status/data/local_location_status_repository.h"

namespace korvane {

LocalLocationStatusRepository::LocalLocationStatusRepository(std::shared_ptr<LocationService> service)
    : m_service(std::move(service))
{
}

// Any status other than enabled is reported as false. The handler owns `onStatus` and captures
// nothing of this repository.
Subscription LocalLocationStatusRepository::statusStream(std::function<void(bool enabled)> onStatus)
{
    return subscribe(m_service.get(), &LocationService::serviceStatusChanged, m_service.get(),
        [onStatus = std::move(onStatus)](
            LocationServiceStatus status) { onStatus(status == LocationServiceStatus::enabled); });
}

QCoro::Task<bool> LocalLocationStatusRepository::status()
{
    auto service = m_service; // the service outlives this wait even if the repository does not
    co_return co_await service->isLocationServiceEnabled();
}

QCoro::Task<> LocalLocationStatusRepository::enableLocation()
{
    // Held by the coroutine for the same reason as in status().
    auto service = m_service;
    co_await service->openLocationSettings();
}

} // namespace korvane
