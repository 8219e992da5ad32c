#pragma once

#include "app/features/sensor_device_data_bus/domain/interval_data_bus_entities.h"

#include <qcoro/qcorotask.h>

namespace korvane {

// Reads and writes a connected sensor's reporting interval; throws only IntervalDataBusFailure members.
class IIntervalDataBusRepository {
public:
    virtual ~IIntervalDataBusRepository() = default;
    virtual QCoro::Task<> connectToSensorDeviceDataBus() = 0;
    virtual QCoro::Task<IntervalDataBusResponse> readInterval() = 0;
    virtual QCoro::Task<IntervalDataBusResponse> writeInterval(IntervalDataBusRequest request) = 0;
};

} // namespace korvane
