#pragma once

#include "app/common/bloc/page_bloc_adapter.h"
#include "app/features/sensor_device_data_bus/presentation/interval_data_bus_bloc.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace korvane {

// The interval data bus of one sensor settings page and its IntervalDataBusBloc:
//   IntervalDataBusBlocAdapter { id: intervalBloc; deviceKey: info.deviceKey }
// Once made it builds, once, an IntervalDataBusRepository for the device over the radio and the
// scanner from sl, and the state machine over it. Timings registered in sl
// (IntervalDataBusTiming, IntervalDataBusBlocTiming) replace the production values.
class IntervalDataBusBlocAdapter : public PageBlocAdapter<IntervalDataBusBloc> {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString deviceKey READ deviceKey WRITE setDeviceKey NOTIFY deviceKeyChanged)
    // an interval has been read or written (IntervalDataBusLoaded)
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    // the read or write failed (IntervalDataBusError, also when no state machine could be made)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    // the interval of IntervalDataBusLoaded, in seconds
    Q_PROPERTY(int interval READ interval NOTIFY stateChanged)
    // the failure text of IntervalDataBusError
    Q_PROPERTY(QString message READ message NOTIFY stateChanged)
    // with `failed`: it was a write that failed (the device confirmed nothing)
    Q_PROPERTY(bool writeFailed READ writeFailed NOTIFY stateChanged)
public:
    explicit IntervalDataBusBlocAdapter(QObject* parent = nullptr);

    QString deviceKey() const { return m_key; }
    void setDeviceKey(const QString& key);
    bool loaded() const { return std::holds_alternative<IntervalDataBusLoaded>(current()); }
    bool failed() const { return std::holds_alternative<IntervalDataBusError>(current()); }
    int interval() const;
    QString message() const;
    bool writeFailed() const
    {
        const auto* error = std::get_if<IntervalDataBusError>(&current());
        return error && error->write;
    }

    // ReadIntervalEvent
    Q_INVOKABLE void read();
    // WriteIntervalEvent with the entered whole number; beyond the range of int only its low
    // eight bits are kept (they are all the device receives)
    Q_INVOKABLE void write(double interval);

Q_SIGNALS:
    void deviceKeyChanged();
    // the device confirmed a write: `interval` is what it holds now (read back), which is what the
    // page confirms to the user, not what was typed
    void writeConfirmed(int interval);

private:
    void afterState(const IntervalDataBusState& state) override
    {
        const auto* loaded = std::get_if<IntervalDataBusLoaded>(&state);
        if (loaded != nullptr && loaded->written)
            Q_EMIT writeConfirmed(loaded->interval);
    }
    std::shared_ptr<IntervalDataBusBloc> makeBloc() override;
    IntervalDataBusState unavailable(const QString& why) override { return IntervalDataBusError{why}; }

    QString m_key;
};

} // namespace korvane
