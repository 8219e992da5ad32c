#pragma once

#include "app/features/host_device_data_bus/data/write_notify_frames.h"
#include "platform/ble/ble_central.h"

#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

namespace korvane {

// Time limits of the write/notify bus; the defaults are the production values.
struct WriteNotifyTiming {
    std::chrono::milliseconds discoveryTimeout{BleCentral::kDefaultDiscoverTimeout};
    std::chrono::milliseconds notificationsTimeout{BleCentral::kDefaultGattTimeout};
    std::chrono::milliseconds writeTimeout{15000};
    // from the end of the write to the first notification
    std::chrono::milliseconds responseTimeout{15000};
};

// GATT UUIDs of a host gateway's request/response characteristic (written and notified), in
// the radio's text form of a UUID.
namespace write_notify_gatt {
    inline const QString kServiceUuid = QStringLiteral("f7a700a3-450e-4a12-9f95-3c2567b8fbd7");
    inline const QString kCharacteristicUuid = QStringLiteral("ce4cb010-96bc-40e9-9050-7db7f17cd7dd");
} // namespace write_notify_gatt

// Keeps the first value notified on one characteristic after it has been armed; values that
// arrive earlier (a late answer to an earlier request) are ignored. An exchange arms it as it
// issues its write.
class FirstNotification : public QObject {
    Q_OBJECT
public:
    FirstNotification(const BleCentral& central, QString remoteId, BleUuid service, BleUuid characteristic);

    void arm() { m_armed = true; }
    const std::optional<QByteArray>& value() const { return m_value; }
    // the link to the device went down after arming: no answer can come
    bool linkLost() const { return m_linkLost; }

Q_SIGNALS:
    // a value was taken, or the link was lost
    void received();

private:
    QString m_remoteId;
    BleUuid m_service;
    BleUuid m_characteristic;
    bool m_armed = false;
    bool m_linkLost = false;
    std::optional<QByteArray> m_value;
};

// One request/response exchange at a time over the host's write/notify characteristic.
// Callers wait for an exchange to end before starting the next: the answer to a request is
// the first notification after its own write was issued, whether it comes before the write's
// completion is reported, with it, or after it (within the response limit, counted from the
// completion).
class WriteNotifyConnection {
public:
    WriteNotifyConnection(std::shared_ptr<BleCentral> central, QString remoteId, BleUuid service,
        BleCharacteristic writeCharacteristic, BleCharacteristic notifyCharacteristic, WriteNotifyTiming timing = {});

    // Writes the request (with response) and gives the first notification since the write was
    // issued; throws WriteCharacteristicFailure or WriteTimeoutFailure.
    QCoro::Task<HostResponse> write(const WriteNotifyRequest& request) const;

    const QString& remoteId() const { return m_remoteId; }
    const BleCharacteristic& writeCharacteristic() const { return m_writeCharacteristic; }
    const BleCharacteristic& notifyCharacteristic() const { return m_notifyCharacteristic; }

private:
    struct Link {
        std::shared_ptr<BleCentral> central;
        QString remoteId;
        BleUuid service;
        BleUuid writeUuid;
        BleUuid notifyUuid;
        WriteNotifyTiming timing;
    };
    static QCoro::Task<HostResponse> exchange(Link link, QByteArray bytes);

    std::shared_ptr<BleCentral> m_central;
    QString m_remoteId;
    BleUuid m_service;
    BleCharacteristic m_writeCharacteristic;
    BleCharacteristic m_notifyCharacteristic;
    WriteNotifyTiming m_timing;
};

} // namespace korvane
