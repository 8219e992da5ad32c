/*
 * Opens the interval bus of a device, reads and writes its interval, and turns errors into the
 * failures of the domain layer. A read or write first connects anew, which replaces the shared
 * connection, and then works through that connection. A write ends with a separate read, whose
 * value is the answer to the caller. Errors drop the connection before they are passed on.
 */
#include "app/features/sensor_device_data_bus/data/interval_data_bus_repository.h"

#include "app/common/errors/error_handlers.h"

namespace korvane {

IntervalDataBusRepository::IntervalDataBusRepository(DeviceKey key, std::shared_ptr<BleCentral> central,
    std::shared_ptr<DeviceScanner> scanner, IntervalDataBusTiming timing)
    : m_key(std::move(key))
    , m_central(central)
    , m_scanner(std::move(scanner))
    , m_connector(std::move(central), timing)
{
}

QCoro::Task<> IntervalDataBusRepository::openBus(std::shared_ptr<IntervalDataBusRepository> self)
{
    // Dropped before the lookup, so a failed attempt cannot leave the earlier connection in use.
    self->m_connection.reset();
    const QString mac = self->m_key.str;
    BlePeripheral peripheral;
    if (auto cached = self->m_scanner->findScanResult(mac)) {
        peripheral = cached->peripheral;
    } else {
        // A connected device may be missing from the scan cache; its key is then enough to address
        // it. Only a device that is also not connected is rejected.
        peripheral.remoteId = mac;
        if (!self->m_central->isConnected(mac)) {
            throw interval::DeviceNotFoundException(
                QStringLiteral("mac=%1, not in scan cache, isConnected=false").arg(mac));
        }
    }
    self->m_connection = co_await self->m_connector.connect(peripheral);
}

QCoro::Task<> IntervalDataBusRepository::connectToSensorDeviceDataBus()
{
    // Keeps the repository alive until the coroutine ends, even if its owner lets go of it during
    // an await.
    auto self = shared_from_this();
    try {
        co_await openBus(self);
    } catch (const interval::IntervalDataBusException& error) {
        self->m_connection.reset();
        AppExceptionHandler::instance().localLog(error);
        self->m_mapper.throwEntity(error);
    } catch (const std::exception& error) {
        self->m_connection.reset();
        throw IntervalDataBusConnectionFailed(
            QStringLiteral("connectToSensorDeviceDataBus: ") + errorTextOf(error), StackTrace::current());
    }
}

QCoro::Task<IntervalDataBusResponse> IntervalDataBusRepository::readThroughConnection(
    std::shared_ptr<IntervalDataBusRepository> self)
{
    try {
        // Both callers connect first, but another call on the same repository can reset the shared
        // connection while a write is waiting; in that case it is opened again.
        if (!self->m_connection) {
            co_await self->connectToSensorDeviceDataBus();
        }
        // This copy keeps the connection object alive during the read even if m_connection is
        // reset or replaced meanwhile.
        auto connection = self->m_connection;
        const QByteArray bytes = co_await connection->read();
        co_return self->m_responseConverter.toEntity(bytes);
    } catch (...) {
        self->rethrowAsFailure(std::current_exception(), Operation::Read);
    }
}

QCoro::Task<IntervalDataBusResponse> IntervalDataBusRepository::readInterval()
{
    auto self = shared_from_this();
    try {
        co_await self->connectToSensorDeviceDataBus();
        co_return co_await readThroughConnection(self);
    } catch (...) {
        self->rethrowAsFailure(std::current_exception(), Operation::Read);
    }
}

QCoro::Task<IntervalDataBusResponse> IntervalDataBusRepository::writeInterval(IntervalDataBusRequest request)
{
    auto self = shared_from_this();
    try {
        co_await self->connectToSensorDeviceDataBus();
        auto connection = self->m_connection;
        // The bytes read back by write are ignored; the result comes from the read that follows.
        co_await connection->write(self->m_requestConverter.toModel(request));
        co_return co_await readThroughConnection(self);
    } catch (...) {
        self->rethrowAsFailure(std::current_exception(), Operation::Write);
    }
}

// Bus exceptions are logged and mapped, an IntervalDataBusFailure passes unchanged, and other
// standard exceptions become a read or write failure. An error already mapped in an inner step is
// thus not wrapped again: a failed final read within a write keeps the failure chosen for reading.
void IntervalDataBusRepository::rethrowAsFailure(std::exception_ptr error, Operation operation)
{
    m_connection.reset();
    try {
        std::rethrow_exception(error);
    } catch (const interval::IntervalDataBusException& exception) {
        AppExceptionHandler::instance().localLog(exception);
        m_mapper.throwEntity(exception);
    } catch (const IntervalDataBusFailure&) {
        throw;
    } catch (const std::exception& other) {
        const QString text = errorTextOf(other);
        if (operation == Operation::Write) {
            throw IntervalDataBusWriteFailed(text, StackTrace::current());
        }
        throw IntervalDataBusReadFailed(text, StackTrace::current());
    }
}

} // namespace korvane
