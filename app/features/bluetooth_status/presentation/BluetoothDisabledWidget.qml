import QtQuick
import QtQuick.Controls
import Korvane.Common

// "Bluetooth is disabled" panel: the icon, the text and, by the state of the Bluetooth status
// state machine, a progress indicator (initial, loading), nothing (enabled) or "Retry" (disabled).
// The texts are English in both languages.
Item {
    id: panel
    objectName: "bluetoothDisabledWidget"

    property QtObject bloc: AppBlocs.bluetoothStatusBloc ?? null
    // run by "Retry"
    property var action: function () {}

    // without a state machine the status is not known yet
    readonly property bool busy: bloc ? bloc.busy : true
    readonly property bool bluetoothOff: bloc ? bloc.bluetoothOff : false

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
        AppProgressIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: panel.busy
        }
        Button {
            objectName: "bluetoothRetryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: panel.bluetoothOff
            flat: true
            text: "Retry"
            onClicked: panel.action.call(panel)
        }
    }
}
