/*
 * Passes each state of the bloc on as stateChanged, which makes bindings on the status read it
 * again.
 */
#include "app/features/location_status/presentation/location_status_bloc_adapter.h"

namespace korvane {

LocationStatusBlocAdapter::LocationStatusBlocAdapter(std::shared_ptr<LocationStatusBloc> bloc, QObject* parent)
    : QObject(parent)
    , m_bloc(std::move(bloc))
    , m_states(m_bloc->listen([this](const LocationStatusState&) { Q_EMIT stateChanged(); }))
{
}

} // namespace korvane
