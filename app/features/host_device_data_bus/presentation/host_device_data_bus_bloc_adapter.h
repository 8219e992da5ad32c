#pragma once

#include "app/features/host_device_data_bus/presentation/host_device_data_bus_bloc.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace korvane {

// The HostDeviceDataBusBloc of one gateway settings page, as the page sees it:
//   HostDeviceDataBusBlocAdapter { id: hostBloc }
// Once made it takes the state machine from sl (the page's "deviceDetails" module registers
// it); when it goes away it closes the state machine. A save reports its outcome once the
// sequence has ended: saveConfirmed() when the gateway's state read back after it holds what was
// asked, saveFailed() when it does not (the page then shows the state read back), when the
// sequence ended with an error, or when it could not start.
class HostDeviceDataBusBlocAdapter : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    // the error text of HostDeviceDataBusErrorState (or why no state machine could be had)
    Q_PROPERTY(QString message READ message NOTIFY stateChanged)
    // the fetched state (HostDeviceStateFetched); zero, "lls" and empty before the first read
    Q_PROPERTY(int baudRate READ baudRate NOTIFY stateChanged)
    Q_PROPERTY(QString mode READ mode NOTIFY stateChanged)
    Q_PROPERTY(int slaveId READ slaveId NOTIFY stateChanged)
    // the bound sensors' MAC texts in the gateway's order
    Q_PROPERTY(QStringList boundedDevices READ boundedDevices NOTIFY stateChanged)
    // a save sent and not yet ended
    Q_PROPERTY(bool savePending READ savePending NOTIFY savePendingChanged)
public:
    explicit HostDeviceDataBusBlocAdapter(QObject* parent = nullptr);
    ~HostDeviceDataBusBlocAdapter() override;

    QString state() const;
    QString message() const;
    int baudRate() const;
    QString mode() const;
    int slaveId() const;
    QStringList boundedDevices() const;
    bool savePending() const { return m_savePending; }
    const std::shared_ptr<HostDeviceDataBusBloc>& bloc() const { return m_bloc; }

    // FetchHostDeviceState (sent once the object is complete when asked earlier)
    Q_INVOKABLE void fetch();
    // ChangeHostDeviceState with these settings ("lls" or "modbus") and bound sensors (MAC
    // texts, in binding order). Settings or MAC texts that cannot be sent end in saveFailed()
    // without any request.
    Q_INVOKABLE void change(int baudRate, const QString& mode, int slaveId, const QStringList& boundedDevices);
    // RebootHostDevice
    Q_INVOKABLE void reboot();
    // ResetHostBoundedDevices
    Q_INVOKABLE void reset();

    // The candidates for binding: `devices` (Device values) without the host itself. Keys are
    // compared as MAC texts, without regard to letter case and surrounding spaces.
    Q_INVOKABLE static QVariantList candidates(const QVariantList& devices, const QString& hostKey);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void stateChanged();
    void savePendingChanged();
    void saveConfirmed();
    void saveFailed(const QString& message);

private:
    void onState(const HostDeviceDataBusState& state);
    void setSavePending(bool pending);
    const HostDeviceState* fetched() const;

    std::shared_ptr<HostDeviceDataBusBloc> m_bloc;
    Subscription m_states;
    bool m_savePending = false;
    bool m_complete = false;
    bool m_fetchRequested = false;
    // why no state machine could be had
    QString m_failure;
};

} // namespace korvane
