import QtQuick
import Korvane.Common

// A reading as a chip: the colour at alpha 75/255 as fill, at 50/255 as a 0.5-wide border, the
// icon in the colour and the text. Compact: corner radius 8, icon 12, small label style.
Rectangle {
    id: chip

    property string iconName
    property string text
    property color tint: Theme.colors.primary
    property bool compact: false

    implicitWidth: row.implicitWidth + (compact ? 8 : 16)
    implicitHeight: row.implicitHeight + (compact ? 4 : 8)
    radius: compact ? 8 : 16
    color: Theme.withAlpha(tint, 75 / 255)
    border.width: 0.5
    border.color: Theme.withAlpha(tint, 50 / 255)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: chip.compact ? 2 : 4
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: chip.iconName
            size: chip.compact ? 12 : 16
            color: chip.tint
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            textStyle: chip.compact ? Theme.textTheme.labelSmall : Theme.textTheme.labelMedium
        }
    }
}
