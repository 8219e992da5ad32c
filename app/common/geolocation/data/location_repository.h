/*
 * Joins a data source and a mapper behind the domain's repository interface, which declares no
 * operations, so both are only held.
 */
#pragma once

#include "app/common/geolocation/data/location_data_source.h"
#include "app/common/geolocation/data/location_data_to_location.h"
#include "app/common/geolocation/domain/location_repository.h"

#include <memory>

namespace korvane {

class LocationRepository final : public ILocationRepository {
public:
    LocationRepository(std::shared_ptr<ILocationDataSource> dataSource, std::shared_ptr<LocationDataToLocation> mapper)
        : m_dataSource(std::move(dataSource))
        , m_mapper(std::move(mapper))
    {
    }

private:
    // Shared ownership keeps both alive at least as long as the repository.
    std::shared_ptr<ILocationDataSource> m_dataSource;
    std::shared_ptr<LocationDataToLocation> m_mapper;
};

} // namespace korvane
