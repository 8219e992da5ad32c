#pragma once

#include "app/features/sensor_device_data_bus/presentation/interval_data_bus_bloc.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace korvane {

// The interval data bus of one sensor settings page and its IntervalDataBusBloc:
//   IntervalDataBusBlocAdapter { id: intervalBloc; deviceKey: info.deviceKey }
// Once made it builds, once, an IntervalDataBusRepository for the device over the radio and the
// scanner from sl, and the state machine over it. Timings registered in sl
// (IntervalDataBusTiming, IntervalDataBusBlocTiming) replace the production values.
class IntervalDataBusBlocAdapter : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString deviceKey READ deviceKey WRITE setDeviceKey NOTIFY deviceKeyChanged)
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    // the interval of IntervalDataBusLoaded, in seconds
    Q_PROPERTY(int interval READ interval NOTIFY stateChanged)
    // the failure text of IntervalDataBusError
    Q_PROPERTY(QString message READ message NOTIFY stateChanged)
public:
    explicit IntervalDataBusBlocAdapter(QObject* parent = nullptr);
    ~IntervalDataBusBlocAdapter() override;

    QString deviceKey() const { return m_key; }
    void setDeviceKey(const QString& key);
    QString state() const;
    int interval() const;
    QString message() const;
    const std::shared_ptr<IntervalDataBusBloc>& bloc() const { return m_bloc; }

    // ReadIntervalEvent
    Q_INVOKABLE void read();
    // WriteIntervalEvent with the entered whole number; beyond the range of int only its low
    // eight bits are kept (they are all the device receives)
    Q_INVOKABLE void write(double interval);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void deviceKeyChanged();
    void stateChanged();

private:
    QString m_key;
    std::shared_ptr<IntervalDataBusBloc> m_bloc;
    Subscription m_states;
    // why no state machine could be made
    QString m_failure;
};

} // namespace korvane
