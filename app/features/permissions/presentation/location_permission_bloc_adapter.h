#pragma once

#include "app/features/permissions/presentation/location_permission_bloc.h"

#include <QObject>
#include <QString>

#include <memory>

namespace korvane {

// The LocationPermissionBloc as views see it: the state's type name and one invokable per event.
class LocationPermissionBlocAdapter : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
public:
    explicit LocationPermissionBlocAdapter(std::shared_ptr<LocationPermissionBloc> bloc, QObject* parent = nullptr);

    QString state() const { return stateName(m_bloc->state()); }
    const std::shared_ptr<LocationPermissionBloc>& bloc() const { return m_bloc; }

    Q_INVOKABLE void requestLocationPermission() { m_bloc->add(RequestLocationPermission{}); }
    // Called by the application root at the end of the run.
    Q_INVOKABLE void close() { m_bloc->close(); }

Q_SIGNALS:
    void stateChanged();

private:
    std::shared_ptr<LocationPermissionBloc> m_bloc;
    Subscription m_states;
};

} // namespace korvane
