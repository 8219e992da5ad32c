#pragma once

#include "app/features/device_user_data/domain/device_user_data.h"

#include <qcoro/qcorotask.h>

namespace korvane {

// Where the local device names are kept. Throws DeviceUserDataStorageException.
class DeviceUserDataSource {
public:
    virtual ~DeviceUserDataSource() = default;
    // Every stored record by its key text.
    virtual QCoro::Task<DeviceUserDataMap> loadDeviceUserData() = 0;
    // Stores the record under userData.deviceKey, replacing an earlier one.
    virtual QCoro::Task<> saveDeviceUserData(DeviceUserData userData) = 0;
};

} // namespace korvane
