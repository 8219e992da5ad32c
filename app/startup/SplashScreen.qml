import QtQuick

// Shown while the services are being registered.
Rectangle {
    color: "#ffffff"

    Text {
        anchors.centerIn: parent
        text: "KORVANE"
        font.pixelSize: 32
        font.letterSpacing: 4
        color: "#1f2937"
    }
}
