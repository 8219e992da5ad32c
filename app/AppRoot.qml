import QtQuick
import Korvane.Common

// The application's root view: makes the application-wide state machines once (AppBlocs, in the
// order of the composition), keeps the Bluetooth status machine listened to, and hosts the shell.
// A focus scope, so that the shell keeps the keyboard focus (Escape goes back) when the root gets it.
FocusScope {
    id: root
    objectName: "appRoot"

    // touching the singleton makes the state machines now, before the first page asks
    readonly property QtObject stateMachines: AppBlocs

    Component.onCompleted: {
        // views shown before start-up registered the holders (splash) made these without them
        Theme.attachServices()
        L10n.attachServices()
    }

    BluetoothStatusListener {
        anchors.fill: parent

        AppRouter {
            anchors.fill: parent
        }
    }
}
