#pragma once

#include "app/features/device_user_data/data/device_user_data_source.h"
#include "app/features/device_user_data/domain/i_device_user_data_repository.h"

#include <memory>

namespace korvane {

// The device names through a data source, with the last loaded map as cache. Data-source
// exceptions are logged and turned into DeviceUserDataFailure.
class DeviceUserDataRepository : public IDeviceUserDataRepository {
public:
    explicit DeviceUserDataRepository(std::shared_ptr<DeviceUserDataSource> dataSource, DeviceUserDataMap cache = {});

    QCoro::Task<DeviceUserDataMap> loadDeviceUserData() override;
    QCoro::Task<DeviceUserDataMap> saveDeviceUserData(DeviceUserData userData) override;
    std::optional<DeviceUserData> findDeviceUserData(const DeviceKey& deviceKey) const override;

private:
    std::shared_ptr<DeviceUserDataSource> m_dataSource;
    DeviceUserDataMap m_cache;
};

} // namespace korvane
