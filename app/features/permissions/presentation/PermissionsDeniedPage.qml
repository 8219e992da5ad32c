import QtQuick
import QtQuick.Controls
import Korvane.Common

// Shown when the permissions that scanning needs are missing; "Retry" runs the page's action
// (the route gives one that asks for the Bluetooth permissions again).
Page {
    id: page
    objectName: "PermissionsDeniedPage"

    // a RouteAction (run()) or a function; by default, ask the application's Bluetooth permission
    // state machine again
    property var action: function () {
        if (AppBlocs.bluetoothPermissionBloc)
            AppBlocs.bluetoothPermissionBloc.requestBluetoothPermission()
    }

    function runAction() {
        if (!action)
            return
        if (typeof action === "function")
            action.call(undefined)
        else
            action.run()
    }

    Column {
        anchors.centerIn: parent
        spacing: Theme.spacing.md

        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "info"
            size: Theme.icons.xl
            color: Theme.colors.error
        }
        AppText {
            anchors.horizontalCenter: parent.horizontalCenter
            textStyle: Theme.textTheme.titleMedium
            text: L10n.current.text("Permissions are not granted", "Разрешения не предоставлены")
        }
        Button {
            objectName: "permissionsRetryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            flat: true
            text: L10n.current.text("Retry", "Повторить")
            onClicked: page.runAction()
        }
    }
}
