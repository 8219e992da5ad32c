import QtQuick
import QtQuick.Controls
import Korvane.Common

// "Bluetooth is disabled" panel: the icon, the text and, by the state of the Bluetooth status
// state machine, a progress indicator (initial, loading), nothing (enabled) or "Retry" (disabled).
// The title and "Retry" are English in both languages; below the title, once the system told,
// why (no adapter, switched off, the Bluetooth service not running, no permission) and what the
// user can do, in the chosen language.
Item {
    id: panel
    objectName: "bluetoothDisabledWidget"

    property QtObject bloc: AppBlocs.bluetoothStatusBloc ?? null
    // run by "Retry"
    property var action: function () {}

    // without a state machine the status is not known yet
    readonly property bool busy: bloc ? bloc.busy : true
    readonly property bool bluetoothOff: bloc ? bloc.bluetoothOff : false
    readonly property string cause: bloc ? bloc.cause : ""

    Column {
        anchors.centerIn: parent
        spacing: Theme.spacing.md

        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "bluetooth_disabled"
            size: Theme.icons.xl
            color: Theme.colors.error
        }
        AppText {
            anchors.horizontalCenter: parent.horizontalCenter
            textStyle: Theme.textTheme.titleMedium
            text: "Bluetooth is disabled"
        }
        BluetoothCauseText {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, 520)
            cause: panel.cause
        }
        AppProgressIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: panel.busy
        }
        OutlinedButton {
            objectName: "bluetoothRetryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: panel.bluetoothOff
            text: "Retry"
            onClicked: panel.action.call(panel)
        }
    }
}
