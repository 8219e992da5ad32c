/*
 * Turns a connected peripheral into a ready WriteNotifyConnection. It discovers the services,
 * picks the gateway's service and characteristic by UUID, switches notifications on and only then
 * builds the connection. A missing service or characteristic ends the sequence before
 * notifications are touched.
 */
#include "app/features/host_device_data_bus/data/write_notify_connector.h"

#include "base/async/timeout.h"
#include "app/features/host_device_data_bus/data/write_notify_failures.h"

namespace korvane {

WriteNotifyConnector::WriteNotifyConnector(std::shared_ptr<BleCentral> central, WriteNotifyTiming timing)
    : m_central(std::move(central))
    , m_timing(timing)
{
}

std::optional<BleCharacteristic> WriteNotifyConnector::findCharacteristic(
    const QList<BleCharacteristic>& characteristics)
{
    for (const BleCharacteristic& characteristic : characteristics) {
        // The UUIDs are compared as text, so the constant must have exactly the form toString()
        // gives, letter case included.
        if (characteristic.uuid.toString() == write_notify_gatt::kCharacteristicUuid) {
            return characteristic;
        }
    }
    return std::nullopt;
}

QCoro::Task<std::shared_ptr<WriteNotifyConnection>> WriteNotifyConnector::connect(BlePeripheral peripheral) const
{
    // Only values and a shared pointer are passed on, so the running coroutine does not depend on
    // this connector staying alive.
    return open(m_central, m_timing, peripheral.remoteId);
}

QCoro::Task<std::shared_ptr<WriteNotifyConnection>> WriteNotifyConnector::open(
    std::shared_ptr<BleCentral> central, WriteNotifyTiming timing, QString remoteId)
{
    const QList<BleService> services = co_await central->discoverServices(remoteId, true, timing.discoveryTimeout);

    // Points into the services list, which must therefore stay alive and unchanged while the
    // pointer is used.
    const BleService* service = nullptr;
    for (const BleService& candidate : services) {
        if (candidate.uuid.toString() == write_notify_gatt::kServiceUuid) {
            service = &candidate;
            break;
        }
    }
    if (service == nullptr) {
        throw FailedConnectToWriteNotifyDataBus(write_notify_texts::kServiceNotFound);
    }
    // written and notified through the same characteristic, found by the same rule
    const auto writeCharacteristic = findCharacteristic(service->characteristics);
    const auto notifyCharacteristic = findCharacteristic(service->characteristics);
    if (!writeCharacteristic || !notifyCharacteristic) {
        throw FailedConnectToWriteNotifyDataBus(write_notify_texts::kCharacteristicNotFound);
    }

    const BleUuid serviceUuid = service->uuid;
    // Notifications must be on before the connection is handed out, because its exchange reads the
    // answer from a notification. An error here becomes ReadNotifyInternalFailure, with the
    // original text kept as the cause.
    try {
        co_await withTimeout(central->setNotifications(remoteId, serviceUuid, notifyCharacteristic->uuid, true),
            timing.notificationsTimeout);
    } catch (const std::exception& error) {
        throw ReadNotifyInternalFailure({}, std::nullopt, errorTextOf(error));
    } catch (...) {
        throw ReadNotifyInternalFailure({}, std::nullopt, QStringLiteral("unknown error"));
    }
    co_return std::make_shared<WriteNotifyConnection>(
        central, remoteId, serviceUuid, *writeCharacteristic, *notifyCharacteristic, timing);
}

} // namespace korvane
