import QtQuick
import Korvane.Common

// A filter chip of the device search: an outlined pill that fills and shows a tick while checked.
Rectangle {
    id: chip

    property string text
    property string iconName
    property bool checked: false

    signal toggled()

    implicitWidth: row.implicitWidth + 24
    implicitHeight: 32
    radius: Theme.borders.radius
    color: checked ? Theme.colors.secondaryContainer : Theme.colors.surface
    border.width: Theme.thinBorderWidth
    border.color: checked ? Theme.colors.secondary : Theme.colors.outline

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: chip.checked ? "check" : chip.iconName
            color: chip.checked ? Theme.colors.onSecondaryContainer : Theme.colors.onSurface
            size: Theme.icons.md
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            textStyle: Theme.textTheme.labelLarge
            color: chip.checked ? Theme.colors.onSecondaryContainer : Theme.colors.onSurface
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: chip.toggled()
    }
}
