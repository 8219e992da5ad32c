#include "app/features/host_device_data_bus/data/write_notify_connection.h"

#include "base/async/timeout.h"
#include "app/features/host_device_data_bus/data/write_notify_failures.h"
#include "base/async/signal_wait.h"

namespace korvane {

FirstNotification::FirstNotification(
    const BleCentral& central, QString remoteId, BleUuid service, BleUuid characteristic)
    : m_remoteId(std::move(remoteId))
    , m_service(service)
    , m_characteristic(characteristic)
{
    QObject::connect(&central, &BleCentral::valueReceived, this,
        [this](
            const QString& remoteId, const BleUuid& service, const BleUuid& characteristic, const QByteArray& value) {
            if (!m_armed || m_value || remoteId != m_remoteId || service != m_service
                || characteristic != m_characteristic) {
                return;
            }
            m_value = value;
            Q_EMIT received();
        });
    QObject::connect(&central, &BleCentral::connectionStateChanged, this,
        [this](const QString& remoteId, BleConnectionState state) {
            if (!m_armed || m_value || m_linkLost || remoteId != m_remoteId
                || state != BleConnectionState::Disconnected) {
                return;
            }
            m_linkLost = true;
            Q_EMIT received();
        });
}

WriteNotifyConnection::WriteNotifyConnection(std::shared_ptr<BleCentral> central, QString remoteId, BleUuid service,
    BleCharacteristic writeCharacteristic, BleCharacteristic notifyCharacteristic, WriteNotifyTiming timing)
    : m_central(std::move(central))
    , m_remoteId(std::move(remoteId))
    , m_service(service)
    , m_writeCharacteristic(std::move(writeCharacteristic))
    , m_notifyCharacteristic(std::move(notifyCharacteristic))
    , m_timing(timing)
{
}

QCoro::Task<HostResponse> WriteNotifyConnection::write(const WriteNotifyRequest& request) const
{
    // the request's bytes are taken now: the exchange outlives neither the request nor this object
    return exchange(
        Link{m_central, m_remoteId, m_service, m_writeCharacteristic.uuid, m_notifyCharacteristic.uuid, m_timing},
        request.bytes());
}

QCoro::Task<HostResponse> WriteNotifyConnection::exchange(Link link, QByteArray bytes)
{
    // The answer is taken from the moment the write is issued: a gateway may answer with its write
    // response or even before it, and the radio may then report the notification before the
    // write's completion. A late answer to an earlier request that came before this write was
    // issued is not taken. There is no await between arming and issuing the write.
    FirstNotification answer(*link.central, link.remoteId, link.service, link.notifyUuid);
    answer.arm();
    try {
        co_await link.central->write(
            link.remoteId, link.service, link.writeUuid, bytes, true, link.timing.writeTimeout);
    } catch (const std::exception& error) {
        throw WriteCharacteristicFailure({}, std::nullopt, errorTextOf(error));
    } catch (...) {
        throw WriteCharacteristicFailure({}, std::nullopt, QStringLiteral("unknown error"));
    }
    if (!answer.value() && !answer.linkLost()) {
        SignalWait signalWait(&answer, &FirstNotification::received, link.timing.responseTimeout);
        co_await signalWait;
    }
    if (!answer.value() && answer.linkLost()) {
        // the wait ends with the link rather than at its time limit
        throw WriteCharacteristicFailure({}, std::nullopt, QStringLiteral("the link was lost before the answer came"));
    }
    if (!answer.value()) {
        throw WriteTimeoutFailure(
            {}, std::nullopt, QStringLiteral("no notification within %1 ms").arg(link.timing.responseTimeout.count()));
    }
    auto response = HostResponse::split(*answer.value());
    if (!response) {
        throw WriteTimeoutFailure({}, std::nullopt, QStringLiteral("the notification held no byte"));
    }
    co_return *response;
}

} // namespace korvane
