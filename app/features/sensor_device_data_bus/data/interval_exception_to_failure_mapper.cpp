/*
 * Translates data-layer exceptions into domain failures by testing the exception's dynamic type
 * and throwing the matching failure class with the same message.
 */
#include "app/features/sensor_device_data_bus/data/interval_exception_to_failure_mapper.h"

namespace korvane {

void IntervalExceptionToFailureMapper::throwEntity(const interval::IntervalDataBusException& exception) const
{
    using namespace interval;
    const QString& message = exception.message();
    if (dynamic_cast<const WriteFailedException*>(&exception)) {
        throw IntervalDataBusWriteFailed(message);
    }
    if (dynamic_cast<const ReadFailedException*>(&exception)) {
        throw IntervalDataBusReadFailed(message);
    }
    if (dynamic_cast<const ConnectionFailedException*>(&exception)) {
        throw IntervalDataBusConnectionFailed(message);
    }
    if (dynamic_cast<const CharacteristicsNotFoundException*>(&exception)) {
        throw IntervalDataBusharacteristicsNotFound(message);
    }
    if (dynamic_cast<const DeviceNotFoundException*>(&exception)) {
        throw IntervalDataBusDeviceNotFound(message);
    }
    // Any other exception type ends as a connection failure, which also keeps the [[noreturn]]
    // promise: control must not run off the end of the function.
    throw IntervalDataBusConnectionFailed(message);
}

} // namespace korvane
