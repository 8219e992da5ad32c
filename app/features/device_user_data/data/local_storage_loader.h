#pragma once

#include "app/features/device_user_data/data/device_user_data_source.h"

#include <memory>

namespace korvane {

class HiveInstance;

// The device names in the box "DeviceLocalData" opened at start-up.
class LocalStorageLoader : public DeviceUserDataSource {
public:
    explicit LocalStorageLoader(std::shared_ptr<HiveInstance> hive);

    QCoro::Task<DeviceUserDataMap> loadDeviceUserData() override;
    QCoro::Task<> saveDeviceUserData(DeviceUserData userData) override;

private:
    std::shared_ptr<HiveInstance> m_hive;
};

} // namespace korvane
