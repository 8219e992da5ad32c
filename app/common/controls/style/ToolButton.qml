import QtQuick
import QtQuick.Templates as T
import Korvane.Common

// App-bar buttons: an icon-font glyph (`icon.name`) and/or a text in the app bar's content colour.
T.ToolButton {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 8
    spacing: 6
    font: Theme.textTheme.labelLarge.font
    icon.width: 24
    icon.height: 24
    icon.color: enabled ? Theme.colors.onSurface : Theme.colors.onDisabled

    contentItem: Row {
        spacing: control.icon.name !== "" && control.text !== "" ? control.spacing : 0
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
            visible: control.text !== ""
            text: control.text
            font: control.font
            color: control.icon.color
        }
    }

    background: Rectangle {
        implicitWidth: 40
        implicitHeight: 40
        radius: height / 2
        color: Theme.colors.onSurface
        opacity: control.down ? 0.12 : control.hovered ? 0.06 : 0
    }
}
