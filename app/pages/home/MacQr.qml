import QtQuick
import Korvane.Common
import Korvane.Pages

// The MAC as a QR code in a 70 × 70 white box; a long press shares the code as a picture, a tap
// raises `tapped` (the expandable card opens or closes on it).
Rectangle {
    id: box

    property string mac

    signal tapped()

    objectName: "macQr"
    implicitWidth: 70
    implicitHeight: 70
    radius: 8
    color: Theme.fixedColors.qrBackground
    border.width: 1
    border.color: DeviceCardFormat.grey(300)

    QrCode {
        anchors.fill: parent
        text: box.mac
        quietZone: 10
    }

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: Theme.fixedColors.qrForeground
        opacity: shareArea.pressed ? 0.08 : 0
    }

    MouseArea {
        id: shareArea
        anchors.fill: parent
        onClicked: box.tapped()
        onPressAndHold: {
            if (MacQrShare.share(box.mac) === "")
                SnackBarMessenger.show(L10n.current.text("Could not share the QR code", "Не удалось поделиться QR-кодом"))
        }
    }
}
