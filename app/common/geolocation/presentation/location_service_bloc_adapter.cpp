/*
 * Relays the states heard from the bloc as stateChanged(), on which views read the adapter's
 * properties again.
 */
#include "app/common/geolocation/presentation/location_service_bloc_adapter.h"

namespace korvane {

LocationServiceBlocAdapter::LocationServiceBlocAdapter(std::shared_ptr<LocationServiceBloc> bloc, QObject* parent)
    : QObject(parent)
    , m_bloc(std::move(bloc))
    , m_states(m_bloc->listen([this](const LocationServiceState&) { Q_EMIT stateChanged(); }))
{
}

} // namespace korvane
