import QtQuick
import Korvane.Common

// Listens to the Bluetooth adapter status with an empty reaction: the subscription keeps that
// state machine alive and watching the adapter from the first frame on.
Item {
    id: listener
    readonly property QtObject bloc: AppBlocs.bluetoothStatusBloc !== undefined ? AppBlocs.bluetoothStatusBloc : null

    Connections {
        target: listener.bloc
        ignoreUnknownSignals: true
        function onStateChanged() {}
    }
}
