#pragma once

#include "app/features/bluetooth_status/presentation/bluetooth_status_bloc.h"

#include <QObject>
#include <QString>

#include <memory>

namespace korvane {

// The BluetoothStatusBloc as views see it: the state's type name and one invokable per event.
class BluetoothStatusBlocAdapter : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
public:
    explicit BluetoothStatusBlocAdapter(std::shared_ptr<BluetoothStatusBloc> bloc, QObject* parent = nullptr);

    QString state() const { return stateName(m_bloc->state()); }
    const std::shared_ptr<BluetoothStatusBloc>& bloc() const { return m_bloc; }

    Q_INVOKABLE void checkBluetoothStatus() { m_bloc->add(CheckBluetoothStatus{}); }
    Q_INVOKABLE void enableBluetooth() { m_bloc->add(EnableBluetooth{}); }
    // Called by the application root at the end of the run.
    Q_INVOKABLE void close() { m_bloc->close(); }

Q_SIGNALS:
    void stateChanged();

private:
    std::shared_ptr<BluetoothStatusBloc> m_bloc;
    Subscription m_states;
};

} // namespace korvane
