#pragma once

#include "app/common/bloc/page_bloc_adapter.h"
#include "app/features/connect/presentation/connect_bloc.h"
#include "app/features/device/domain/repository/i_scan_repository.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace korvane {

// The ConnectBloc of one connect page, as the page sees it:
//   ConnectBlocAdapter { id: connectBloc; deviceKey: page.deviceKey }
// Once made it takes the connect repository from sl, makes the state machine and sends
// ConnectRequest at once. When it goes away (the page is left) it closes the state machine and
// asks the repository to disconnect without waiting — which only interrupts a running connect.
class ConnectBlocAdapter : public PageBlocAdapter<ConnectBloc> {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString deviceKey READ deviceKey WRITE setDeviceKey NOTIFY deviceKeyChanged)
    // what the page shows
    Q_PROPERTY(View view READ view NOTIFY stateChanged)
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
    enum View {
        // ConnectStandBy, Connection
        Connecting,
        // ConnectSuccessful with a sensor
        SensorSettings,
        // ConnectSuccessful with a gateway
        HostSettings,
        // ConnectSuccessful with a device of no known kind, or one gone from the device list
        NoSettings,
        // ConnectError
        Failed,
    };
    Q_ENUM(View)

    explicit ConnectBlocAdapter(QObject* parent = nullptr);
    ~ConnectBlocAdapter() override;

    QString deviceKey() const { return m_key.str; }
    void setDeviceKey(const QString& key);
    View view() const;
    QString message() const;
    QVariant device() const;
    QString deviceKind() const;
    QVariantList lastDevices() const { return m_lastDevices; }

    // Sends Disconnect for the page's device.
    Q_INVOKABLE void disconnect();

Q_SIGNALS:
    void deviceKeyChanged();

private:
    std::shared_ptr<ConnectBloc> makeBloc() override;
    ConnectState unavailable(const QString& why) override { return ConnectError{why}; }
    void started() override;
    void onState(const ConnectState& state) override;

    DeviceKey m_key;
    std::shared_ptr<IConnectRepository> m_repository;
    std::optional<Device> m_device;
    QVariantList m_lastDevices;
};

} // namespace korvane
