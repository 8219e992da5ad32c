/*
 * Relays every state the bloc reports as stateChanged, so that bound views read the adapter's
 * properties again.
 */
#include "app/features/bluetooth_status/presentation/bluetooth_status_bloc_adapter.h"

namespace korvane {

BluetoothStatusBlocAdapter::BluetoothStatusBlocAdapter(std::shared_ptr<BluetoothStatusBloc> bloc, QObject* parent)
    : QObject(parent)
    , m_bloc(std::move(bloc))
    , m_states(m_bloc->listen([this](const BluetoothStatusState&) { Q_EMIT stateChanged(); }))
{
}

} // namespace korvane
