import QtQuick
import Korvane.Common

// The transient message at the bottom of the window: shows each SnackBarMessenger message for
// `timeout` ms, floating above the page on the surface colour with corner radius 16. A message
// belongs to the page that showed it: it goes when another page comes up, and when the language
// changes (its text is in the old one).
Item {
    id: bar

    property int timeout: 4000
    // the location shown when the message came
    property string ownerLocation: ""
    property bool showing: false

    function dismiss() {
        hide.stop()
        showing = false
        box.opacity = 0
        SnackBarMessenger.clear()
    }

    anchors.left: parent.left
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    height: box.height + 32
    visible: box.opacity > 0

    Connections {
        target: SnackBarMessenger
        function onShown(text) {
            message.text = text
            bar.ownerLocation = Router.location
            bar.showing = true
            box.opacity = 1
            hide.restart()
        }
    }
    Connections {
        target: Router
        enabled: bar.showing
        function onLocationChanged() {
            if (Router.location !== bar.ownerLocation)
                bar.dismiss()
        }
    }
    Connections {
        target: L10n
        enabled: bar.showing
        function onChanged() {
            bar.dismiss()
        }
    }
    Timer {
        id: hide
        interval: bar.timeout
        onTriggered: bar.dismiss()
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
