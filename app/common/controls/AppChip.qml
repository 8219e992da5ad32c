import QtQuick
import Korvane.Common

// A small label on the surface colour: padding 10 × 3, corner radius 16, optional icon.
Rectangle {
    id: chip

    property string text
    property string iconName
    property color contentColor: Theme.colors.onSurface

    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 6
    radius: Theme.borders.radius
    color: Theme.colors.surface
    border.width: Theme.thinBorderWidth
    border.color: Theme.colors.outlineVariant

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: chip.iconName !== ""
            name: chip.iconName
            color: chip.contentColor
            size: Theme.icons.sm
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            textStyle: Theme.textTheme.labelMedium
            color: chip.contentColor
        }
    }
}
