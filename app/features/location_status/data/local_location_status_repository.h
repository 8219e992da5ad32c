/*
 * Implements the location status interface on top of the platform's LocationService.
 */
#pragma once

#include "app/features/location_status/domain/location_status_repository.h"
#include "platform/location/location_service.h"

#include <memory>

namespace korvane {

class LocalLocationStatusRepository final : public ILocationStatusRepository {
public:
    explicit LocalLocationStatusRepository(std::shared_ptr<LocationService> service);

    Subscription statusStream(std::function<void(bool enabled)> onStatus) override;
    QCoro::Task<bool> status() override;
    QCoro::Task<> enableLocation() override;

private:
    // Shared, because status() and enableLocation() each take a copy to hold during their wait.
    std::shared_ptr<LocationService> m_service;
};

} // namespace korvane
