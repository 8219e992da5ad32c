#pragma once

#include "app/features/sensor_device_data_bus/data/interval_data_bus_exceptions.h"
#include "app/features/sensor_device_data_bus/domain/interval_data_bus_failures.h"

#include <exception>

namespace korvane {

// Turns an interval data bus exception into the failure that carries its full message.
struct IntervalExceptionToFailureMapper {
    // Throws the mapped failure.
    [[noreturn]] void throwEntity(const interval::IntervalDataBusException& exception) const;
};

} // namespace korvane
