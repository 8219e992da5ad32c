#pragma once

#include "app/features/connect/presentation/connect_bloc.h"
#include "app/features/device/domain/repository/i_scan_repository.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace korvane {

// The ConnectBloc of one connect page, as the page sees it:
//   ConnectBlocAdapter { id: connectBloc; deviceKey: page.deviceKey }
// Once made it takes the connect repository from sl, makes the state machine and sends
// ConnectRequest at once. When it goes away (the page is left) it closes the state machine and
// asks the repository to disconnect without waiting — which only interrupts a running connect.
class ConnectBlocAdapter : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString deviceKey READ deviceKey WRITE setDeviceKey NOTIFY deviceKeyChanged)
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    // the failure text of ConnectError
    Q_PROPERTY(QString message READ message NOTIFY stateChanged)
    // after ConnectSuccessful: the device as the devices repository knows it (a Device value), or
    // undefined when it is not in the device list any more
    Q_PROPERTY(QVariant device READ device NOTIFY stateChanged)
    // "sensor", "host", "unknown", or empty when the device was not found
    Q_PROPERTY(QString deviceKind READ deviceKind NOTIFY stateChanged)
    // after ConnectSuccessful: the whole latest device list (Device values)
    Q_PROPERTY(QVariantList lastDevices READ lastDevices NOTIFY stateChanged)
public:
    explicit ConnectBlocAdapter(QObject* parent = nullptr);
    ~ConnectBlocAdapter() override;

    QString deviceKey() const { return m_key.str; }
    void setDeviceKey(const QString& key);
    QString state() const;
    QString message() const;
    QVariant device() const;
    QString deviceKind() const;
    QVariantList lastDevices() const { return m_lastDevices; }
    const std::shared_ptr<ConnectBloc>& bloc() const { return m_bloc; }

    // Sends Disconnect for the page's device.
    Q_INVOKABLE void disconnect();
    // Whether a page of the application's QML module exists (a feature not yet part of the
    // application has none).
    Q_INVOKABLE static bool pageExists(const QUrl& page);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void deviceKeyChanged();
    void stateChanged();

private:
    void onState(const ConnectState& state);

    DeviceKey m_key;
    std::shared_ptr<IConnectRepository> m_repository;
    std::shared_ptr<ConnectBloc> m_bloc;
    Subscription m_states;
    std::optional<Device> m_device;
    QVariantList m_lastDevices;
    // the failure shown when no state machine could be made
    QString m_failure;
};

} // namespace korvane
