#pragma once

#include "app/features/device/domain/entities/device.h"
#include "app/features/device_user_data/domain/device_user_data.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace korvane {

// The local device names, with a cache of the last load.
class IDeviceUserDataRepository {
public:
    virtual ~IDeviceUserDataRepository() = default;

    // Loads every record and makes the result the cache. Throws DeviceUserDataFailure.
    virtual QCoro::Task<DeviceUserDataMap> loadDeviceUserData() = 0;
    // Stores one record, then loads the whole store again. Throws DeviceUserDataFailure.
    virtual QCoro::Task<DeviceUserDataMap> saveDeviceUserData(DeviceUserData userData) = 0;
    // The cached record of the device; none before the first load.
    virtual std::optional<DeviceUserData> findDeviceUserData(const DeviceKey& deviceKey) const = 0;
};

} // namespace korvane
