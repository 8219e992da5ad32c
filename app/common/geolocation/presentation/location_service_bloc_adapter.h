#pragma once

#include "app/common/geolocation/presentation/location_service_bloc.h"

#include <QObject>
#include <QString>

#include <memory>

namespace korvane {

// The LocationServiceBloc as views see it: the state's type name and one invokable per event.
class LocationServiceBlocAdapter : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
public:
    explicit LocationServiceBlocAdapter(std::shared_ptr<LocationServiceBloc> bloc, QObject* parent = nullptr);

    QString state() const { return stateName(m_bloc->state()); }
    const std::shared_ptr<LocationServiceBloc>& bloc() const { return m_bloc; }

    Q_INVOKABLE void checkLocationService() { m_bloc->add(CheckLocationService{}); }
    // Called by the application root at the end of the run.
    Q_INVOKABLE void close() { m_bloc->close(); }

Q_SIGNALS:
    void stateChanged();

private:
    std::shared_ptr<LocationServiceBloc> m_bloc;
    Subscription m_states;
};

} // namespace korvane
