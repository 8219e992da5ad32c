/*
 * Turns each state change reported by the location bloc into stateChanged, the signal that tells
 * views to read the permission properties again.
 */
#include "app/features/permissions/presentation/location_permission_bloc_adapter.h"

namespace korvane {

LocationPermissionBlocAdapter::LocationPermissionBlocAdapter(std::shared_ptr<LocationPermissionBloc> bloc,
                                                             QObject* parent)
    : QObject(parent)
    , m_bloc(std::move(bloc))
    , m_states(m_bloc->listen([this](const LocationPermissionState&) { Q_EMIT stateChanged(); }))
{
}

} // namespace korvane
