#pragma once

#include "app/features/device/domain/entities/device.h"

#include <qcoro/qcorotask.h>

namespace korvane {

// Opens and closes the GATT link of a device for the connect flow.
class IConnectRepository {
public:
    virtual ~IConnectRepository() = default;
    // Throws DeviceConcurentConnectionFailure or DeviceFailedConnectionFailure.
    virtual QCoro::Task<> connect(DeviceKey key) = 0;
    // Only interrupts a connect that is still running; otherwise tears the link down.
    virtual QCoro::Task<> disconnect(DeviceKey key) = 0;
};

} // namespace korvane
