import QtQuick
import Korvane.Common
import Korvane.Pages

// A labelled value: the icon and the label on the first line, the value below, starting under
// the label. With `copyLabel` set, a long press copies the value to the clipboard and a tap
// raises `tapped` (the expandable card opens or closes on it).
Item {
    id: infoRow

    property string iconName
    property string label
    property string value
    property color valueColor: Theme.colors.onSurface
    property string copyLabel

    signal tapped()

    implicitWidth: Math.max(labelLine.implicitWidth, valueText.implicitWidth + valueText.x)
    implicitHeight: column.implicitHeight + 8

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Theme.colors.onSurface
        opacity: copyArea.pressed ? 0.08 : 0
        Behavior on opacity { NumberAnimation { duration: Theme.animation.fast } }
    }

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Row {
            id: labelLine
            spacing: 6
            AppIcon {
                id: icon
                anchors.verticalCenter: parent.verticalCenter
                name: infoRow.iconName
                size: 16
                color: Theme.colors.onSurface
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: infoRow.label
                textStyle: Theme.textTheme.titleSmall
            }
        }
        AppText {
            id: valueText
            objectName: "infoRowValue"
            x: icon.width + labelLine.spacing
            width: parent.width - x
            elide: Text.ElideRight
            text: infoRow.value
            textStyle: Theme.textTheme.bodyMedium
            color: infoRow.valueColor
        }
    }

    MouseArea {
        id: copyArea
        objectName: "copyArea"
        anchors.fill: parent
        enabled: infoRow.copyLabel !== ""
        onClicked: infoRow.tapped()
        onPressAndHold: {
            DeviceCardFormat.copyToClipboard(infoRow.value)
            SnackBarMessenger.show(infoRow.copyLabel + " copied to your clipboard")
        }
    }
}
