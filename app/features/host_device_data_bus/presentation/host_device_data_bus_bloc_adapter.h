#pragma once

#include "app/common/bloc/page_bloc_adapter.h"
#include "app/features/host_device_data_bus/presentation/host_device_data_bus_bloc.h"

#include <QObject>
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
class HostDeviceDataBusBlocAdapter : public PageBlocAdapter<HostDeviceDataBusBloc> {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // what the page shows
    Q_PROPERTY(View view READ view NOTIFY stateChanged)
    // under View.Unexpected: the line that names the state the page has no view for
    Q_PROPERTY(QString unexpectedText READ unexpectedText NOTIFY stateChanged)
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
    enum View {
        // HostDeviceDataBusInitial: nothing read yet
        Blank,
        // FetchingHostDeviceState
        Progress,
        // HostDeviceStateFetched: the form of the state read
        Settings,
        // HostDeviceDataBusErrorState (also when no state machine could be had)
        Error,
        // the gateway's own failures, which have no view of their own
        Unexpected,
    };
    Q_ENUM(View)

    explicit HostDeviceDataBusBlocAdapter(QObject* parent = nullptr);

    View view() const;
    QString unexpectedText() const;
    QString message() const;
    int baudRate() const;
    QString mode() const;
    int slaveId() const;
    QStringList boundedDevices() const;
    bool savePending() const { return m_savePending; }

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

Q_SIGNALS:
    // after every HostDeviceStateFetched: a state was read from the gateway
    void stateRead();
    void savePendingChanged();
    void saveConfirmed();
    void saveFailed(const QString& message);

private:
    std::shared_ptr<HostDeviceDataBusBloc> makeBloc() override;
    HostDeviceDataBusState unavailable(const QString& why) override { return HostDeviceDataBusErrorState{why}; }
    void started() override;
    void afterState(const HostDeviceDataBusState& state) override;
    void setSavePending(bool pending);
    const HostDeviceState* fetched() const;

    bool m_savePending = false;
    bool m_fetchRequested = false;
};

} // namespace korvane
