/*
 * Reads and writes the interval characteristic over BLE and wraps what goes wrong in the exception
 * type of the operation. A write is followed by a read, so its result is what the device holds and
 * not the bytes that were sent. The object must stay alive until a call has finished, because its
 * members are used again after a pause.
 */
#include "app/features/sensor_device_data_bus/data/interval_connection.h"

#include "base/async/timeout.h"
#include "app/features/sensor_device_data_bus/data/interval_data_bus_exceptions.h"

namespace korvane {

IntervalConnection::IntervalConnection(
    std::shared_ptr<BleCentral> central, SensorDeviceCharacteristics characteristics, IntervalDataBusTiming timing)
    : m_central(std::move(central))
    , m_characteristics(std::move(characteristics))
    , m_timing(timing)
{
}

QCoro::Task<QByteArray> IntervalConnection::read()
{
    auto central = m_central;
    const auto characteristics = m_characteristics;
    try {
        co_await sleepFor(m_timing.settleBeforeRead);
        co_return co_await central->read(
            characteristics.remoteId, characteristics.service, characteristics.interval.uuid, m_timing.readTimeout);
    } catch (const AppException& error) {
        // An AppException brings its own stack trace, which is kept; the branch for other
        // exceptions has none to take over and records the current one.
        throw interval::ReadFailedException(error.toString(), error.stackTrace());
    } catch (const std::exception& error) {
        throw interval::ReadFailedException(errorTextOf(error), StackTrace::current());
    }
}

QCoro::Task<QByteArray> IntervalConnection::write(QByteArray bytes)
{
    auto central = m_central;
    const auto characteristics = m_characteristics;
    try {
        co_await central->write(characteristics.remoteId, characteristics.service, characteristics.interval.uuid, bytes,
            true, m_timing.writeTimeout);
        // A failure of this read also comes out as WriteFailedException, with the read error's
        // text as details, although the device may already have accepted the write.
        co_return co_await read();
    } catch (const AppException& error) {
        throw interval::WriteFailedException(error.toString(), error.stackTrace());
    } catch (const std::exception& error) {
        throw interval::WriteFailedException(errorTextOf(error), StackTrace::current());
    }
}

} // namespace korvane
