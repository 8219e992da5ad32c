#pragma once

#include "app/features/location_status/presentation/location_status_bloc.h"

#include <QObject>
#include <QString>

#include <memory>

namespace korvane {

// The LocationStatusBloc as views see it: the state's type name and one invokable per event.
class LocationStatusBlocAdapter : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
public:
    explicit LocationStatusBlocAdapter(std::shared_ptr<LocationStatusBloc> bloc, QObject* parent = nullptr);

    QString state() const { return stateName(m_bloc->state()); }
    const std::shared_ptr<LocationStatusBloc>& bloc() const { return m_bloc; }

    Q_INVOKABLE void checkLocationStatus() { m_bloc->add(CheckLocationStatus{}); }
    Q_INVOKABLE void enableLocation() { m_bloc->add(EnableLocation{}); }
    // Called by the application root at the end of the run.
    Q_INVOKABLE void close() { m_bloc->close(); }

Q_SIGNALS:
    void stateChanged();

private:
    std::shared_ptr<LocationStatusBloc> m_bloc;
    Subscription m_states;
};

} // namespace korvane
