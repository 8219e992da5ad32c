/*
 * Turns each state change reported by the bloc into stateChanged, the signal that tells views to
 * read the permission properties again.
 */
#include "app/features/permissions/presentation/bluetooth_permission_bloc_adapter.h"

namespace korvane {

BluetoothPermissionBlocAdapter::BluetoothPermissionBlocAdapter(std::shared_ptr<BluetoothPermissionBloc> bloc,
                                                               QObject* parent)
    : QObject(parent)
    , m_bloc(std::move(bloc))
    , m_states(m_bloc->listen([this](const BluetoothPermissionState&) { Q_EMIT stateChanged(); }))
{
}

} // namespace korvane
