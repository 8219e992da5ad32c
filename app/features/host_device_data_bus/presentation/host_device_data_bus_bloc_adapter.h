#pragma once

#include "app/common/bloc/page_bloc_adapter.h"
#include "app/features/host_device_data_bus/presentation/host_device_data_bus_bloc.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace korvane {

// The HostDeviceDataBusBloc of one gateway settings page, as the page sees it:
//   HostDeviceDataBusBlocAdapter { id: hostBloc }
// Once made it takes the state machine from sl (the page's "deviceDetails" module registers
// it); when it goes away it closes the state machine. A save reports its outcome once the
// sequence has ended: saveConfirmed() when the gateway's state read back after it holds what was
// asked, saveFailed() when it does not (the page then shows the state read back and how it
// differs from what was asked), when the sequence ended with an error (also when the gateway
// could not be read again after a failed request: what it holds is then unknown), or when it
// could not start.
class HostDeviceDataBusBlocAdapter : public PageBlocAdapter<HostDeviceDataBusBloc> {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // what the page shows
    Q_PROPERTY(View view READ view NOTIFY stateChanged)
    // under View.Error: the error state's name ("HostDeviceWriteErrorState", …), a detail line
    Q_PROPERTY(QString errorStateName READ errorStateName NOTIFY stateChanged)
    // under View.Error: the error's message (or why no state machine could be had)
    Q_PROPERTY(QString message READ message NOTIFY stateChanged)
    // under View.Error: the error ended a save, so the gateway may hold part of it
    Q_PROPERTY(bool errorEndedASave READ errorEndedASave NOTIFY stateChanged)
    // under View.Settings: the state is the one read back after a save the gateway did not
    // fully take (a request failed, or it answered without carrying the request out)
    Q_PROPERTY(bool saveIncomplete READ saveIncomplete NOTIFY stateChanged)
    // with saveIncomplete: the message of the failure that stopped the save, empty when every
    // request was answered
    Q_PROPERTY(QString saveFailure READ saveFailure NOTIFY stateChanged)
    // with saveIncomplete: how the state read back differs from what was asked, an entry each:
    //   {"field": "baudRate"|"mode"|"slaveId", "asked": text, "held": text}
    //   {"field": "notBound", "macs": [...], "held": count, "slotsFull": bool}
    //   {"field": "notAsked", "macs": [...]}
    //   {"field": "order", "asked": [...], "held": [...]}
    // (mode texts are "lls" and "modbus")
    Q_PROPERTY(QVariantList saveDifferences READ saveDifferences NOTIFY stateChanged)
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
        // the host failures' states and HostDeviceDataBusErrorState (also when no state
        // machine could be had)
        Error,
    };
    Q_ENUM(View)

    explicit HostDeviceDataBusBlocAdapter(QObject* parent = nullptr);

    View view() const;
    QString errorStateName() const;
    QString message() const;
    bool errorEndedASave() const { return view() == Error && m_errorEndedASave; }
    bool saveIncomplete() const;
    QString saveFailure() const;
    QVariantList saveDifferences() const;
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

    // The candidates for binding: the sensors of `devices` (Device values) as the home page lists
    // them (known sensor hardware with a name, not the phantom host), never the host itself nor
    // other gateways, phones or unknown hardware. Keys are compared as MAC texts, without regard to
    // letter case and surrounding spaces.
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
    bool m_errorEndedASave = false;
    // what the last save asked for
    std::optional<HostDeviceState> m_asked;
};

} // namespace korvane
