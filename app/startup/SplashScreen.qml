import QtQuick
import Korvane.Common

// Shown while the services are being registered.
Rectangle {
    color: Theme.fixedColors.splashBackground

    Text {
        anchors.centerIn: parent
        text: "KORVANE"
        font.pixelSize: 32
        font.letterSpacing: 4
        color: Theme.fixedColors.splashText
    }
}
