import QtQuick
import QtQuick.Templates as T
import Korvane.Common

// List rows: an icon-font glyph (`icon.name`) in the accent colour, the text in the on-surface colour.
T.ItemDelegate {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 12
    leftPadding: 16
    rightPadding: 16
    spacing: 16
    font: Theme.textTheme.bodyLarge.font
    icon.width: 24
    icon.height: 24
    icon.color: Theme.colors.primary

    contentItem: Row {
        spacing: control.icon.name !== "" ? control.spacing : 0
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: control.icon.name !== ""
            text: control.icon.name
            font.family: Theme.icons.fontFamily
            font.pixelSize: control.icon.height
            color: control.icon.color
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            font: control.font
            color: control.enabled ? Theme.colors.onSurface : Theme.colors.onDisabled
            elide: Text.ElideRight
        }
    }

    background: Rectangle {
        implicitHeight: 48
        color: Theme.colors.onSurface
        opacity: control.down ? 0.10 : control.hovered ? 0.05 : 0
    }
}
