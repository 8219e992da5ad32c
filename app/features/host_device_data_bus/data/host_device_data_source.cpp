/*
 * Exchanges requests with one host gateway over a write/notify connection that is opened on demand
 * and reused by later requests. A request passes from write() to exchange(), which awaits open()
 * when no connection is held, sends the request and rebuilds the answer through processResponse().
 * Lower-layer failures are logged, then rethrown as host exceptions. The work runs in static
 * coroutines holding a shared_ptr to the object, so a shared_ptr must own it before connect() or
 * write() is called.
 */
#include "app/features/host_device_data_bus/data/host_device_data_source.h"

#include "app/common/errors/error_handlers.h"
#include "app/features/host_device_data_bus/data/host_device_exceptions.h"
#include "app/features/host_device_data_bus/data/write_notify_failures.h"

#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcHostBus, "korvane.host")

namespace korvane {

// m_central copies the pointer before m_connector moves it away; members initialise in declaration
// order, so m_central must stay declared first.
HostDeviceDataSource::HostDeviceDataSource(
    DeviceKey deviceKey, std::shared_ptr<BleCentral> central, WriteNotifyTiming timing)
    : m_deviceKey(std::move(deviceKey))
    , m_central(central)
    , m_connector(std::move(central), timing)
{
}

bool HostDeviceDataSource::isPeripheralId(const QString& remoteId)
{
    // "0A:1b:22:33:44:55" matches; five pairs, or pairs joined by dashes, do not.
    static const QRegularExpression mac(QStringLiteral("^[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}$"));
    return mac.match(remoteId).hasMatch();
}

QCoro::Task<> HostDeviceDataSource::connect() { return open(shared_from_this()); }

QCoro::Task<> HostDeviceDataSource::open(std::shared_ptr<HostDeviceDataSource> self)
{
    const DeviceKey key = self->m_deviceKey;
    if (!isPeripheralId(key.str)) {
        throw host::DeviceNotFoundException(key);
    }
    const BlePeripheral peripheral{key.str, self->m_central->platformName(key.str)};
    try {
        // A repeated connect() opens again and replaces the connection held so far.
        self->m_connection = co_await self->m_connector.connect(peripheral);
    } catch (const WriteNotifyFailure& failure) {
        AppExceptionHandler::instance().localLog(failure);
        throw host::ConnectionFailedException(key, failure.stackTrace());
    } catch (const AppException& exception) {
        AppExceptionHandler::instance().localLog(exception);
        throw host::ConnectionFailedException(key, exception.stackTrace());
    }
}

QCoro::Task<HostResponse> HostDeviceDataSource::write(HostRequest request)
{
    return exchange(shared_from_this(), std::move(request));
}

QCoro::Task<HostResponse> HostDeviceDataSource::exchange(
    std::shared_ptr<HostDeviceDataSource> self, HostRequest request)
{
    if (!self->m_connection) {
        qCDebug(lcHostBus).noquote() << QStringLiteral("Host Device with ") + self->m_deviceKey.toString()
                + QStringLiteral(" is not connected. Trying to connect");
        co_await open(self);
    }
    // The local copy keeps this connection alive through the await even if connect() replaces the
    // member meanwhile.
    const auto connection = self->m_connection;
    std::optional<HostResponse> answer;
    try {
        answer.emplace(co_await connection->write(request));
    } catch (const WriteNotifyFailure& failure) {
        AppExceptionHandler::instance().localLog(failure);
        throw host::WriteException(failure.toString(), failure.stackTrace());
    } catch (const AppException& exception) {
        AppExceptionHandler::instance().localLog(exception);
        throw host::WriteException(exception.toString(), exception.stackTrace());
    }
    // Called outside the try, since IncorrectHostResponse is an AppException too and would be
    // rewrapped there as WriteException.
    co_return processResponse(*answer);
}

HostResponse HostDeviceDataSource::processResponse(const HostResponse& response)
{
    const auto fresh = HostResponse::split(response.bytes());
    if (!fresh) {
        throw host::IncorrectHostResponse();
    }
    return *fresh;
}

} // namespace korvane
