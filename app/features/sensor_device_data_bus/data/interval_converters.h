#pragma once

#include "base/helpers/byte_helper.h"
#include "app/features/sensor_device_data_bus/domain/interval_data_bus_entities.h"

#include <stdexcept>

namespace korvane {

// Request → the one byte written to the device.
struct BytesToIntervalDataBusRequest {
    QByteArray toModel(const IntervalDataBusRequest& request) const
    {
        return ByteHelper::int8toBytes(request.interval);
    }
};

// Bytes read from the device → the interval (byte 0, unsigned; further bytes are ignored).
struct BytesToIntervalDataBusResponse {
    IntervalDataBusResponse toEntity(const QByteArray& bytes) const
    {
        if (bytes.isEmpty()) {
            throw std::out_of_range("RangeError (index): Invalid value: valid value range is empty: 0");
        }
        return IntervalDataBusResponse{int(std::uint8_t(bytes.at(0)))};
    }
};

} // namespace korvane
