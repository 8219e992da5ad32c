#pragma once

#include "app/features/permissions/presentation/bluetooth_permission_bloc.h"

#include <QObject>
#include <QString>

#include <memory>

namespace korvane {

// The BluetoothPermissionBloc as views see it: the state's type name and one invokable per event.
class BluetoothPermissionBlocAdapter : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
public:
    explicit BluetoothPermissionBlocAdapter(std::shared_ptr<BluetoothPermissionBloc> bloc, QObject* parent = nullptr);

    QString state() const { return stateName(m_bloc->state()); }
    const std::shared_ptr<BluetoothPermissionBloc>& bloc() const { return m_bloc; }

    Q_INVOKABLE void checkBluetoothPermission() { m_bloc->add(CheckBluetoothPermission{}); }
    Q_INVOKABLE void requestBluetoothPermission() { m_bloc->add(RequestBluetoothPermission{}); }
    // Called by the application root at the end of the run.
    Q_INVOKABLE void close() { m_bloc->close(); }

Q_SIGNALS:
    void stateChanged();

private:
    std::shared_ptr<BluetoothPermissionBloc> m_bloc;
    Subscription m_states;
};

} // namespace korvane
