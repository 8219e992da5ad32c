import QtQuick
import Korvane.Common

// The transient message at the bottom of the window: shows each SnackBarMessenger message for
// `timeout` ms, floating above the page on the surface colour with corner radius 16.
Item {
    id: bar

    property int timeout: 4000

    anchors.left: parent.left
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    height: box.height + 32
    visible: box.opacity > 0

    Connections {
        target: SnackBarMessenger
        function onShown(text) {
            message.text = text
            box.opacity = 1
            hide.restart()
        }
    }
    Timer {
        id: hide
        interval: bar.timeout
        onTriggered: {
            box.opacity = 0
            SnackBarMessenger.clear()
        }
    }

    Rectangle {
        id: box
        objectName: "snackBar"
        opacity: 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        width: Math.min(message.implicitWidth + 32, parent.width - 32)
        height: message.implicitHeight + 28
        radius: Theme.borders.radius
        color: Theme.colors.surface
        border.width: Theme.thinBorderWidth
        border.color: Theme.colors.outlineVariant
        Behavior on opacity { NumberAnimation { duration: Theme.animation.fast } }

        AppText {
            id: message
            objectName: "snackBarText"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, bar.width - 64)
            wrapMode: Text.Wrap
            textStyle: Theme.textTheme.bodyMedium
        }
    }
}
