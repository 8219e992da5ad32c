import QtQuick
import QtQuick.Templates as T
import Korvane.Common

// Four kinds: raised (the default), filled (`highlighted: true`), text (`flat: true`: no fill, no
// outline) and outlined (`outlined: true`, set by `OutlinedButton` of Korvane.Common: no fill, a
// thin outline). `icon.name` is a glyph name of the icon font ("settings", "arrow_back"); the icon
// takes the colour of the text in every kind.
T.Button {
    id: control

    property bool outlined: false
    // no fill of its own: the page shows through
    readonly property bool unfilled: control.flat || control.outlined
    readonly property bool filled: control.highlighted && !control.unfilled
    readonly property color contentColor: !control.enabled ? Theme.colors.onDisabled
                                         : control.filled ? Theme.colors.onPrimary
                                         : Theme.colors.primary

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 12
    topPadding: control.unfilled ? 0 : 12
    bottomPadding: control.unfilled ? 0 : 12
    spacing: 8
    font: Theme.textTheme.labelLarge.font
    icon.width: Theme.icons.md
    icon.height: Theme.icons.md
    icon.color: control.contentColor

    // icon and text centred in the button (a button wider than its content keeps them together)
    // items with ids inside: made at once, not deferred (qmllint warns of it)
    contentItem: Item { // qmllint disable
        implicitWidth: (glyph.visible ? glyph.implicitWidth : 0) + content.spacing + (label.visible ? label.implicitWidth : 0)
        implicitHeight: Math.max(glyph.implicitHeight, label.implicitHeight)
        Row {
            id: content
            anchors.centerIn: parent
            spacing: control.icon.name !== "" && control.text !== "" ? control.spacing : 0
            Text {
                id: glyph
                objectName: "buttonIcon"
                anchors.verticalCenter: parent.verticalCenter
                visible: control.icon.name !== ""
                text: control.icon.name
                font.family: Theme.icons.fontFamily
                font.pixelSize: control.icon.height
                color: control.icon.color
            }
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                visible: control.text !== ""
                // elided when the button is narrower than its content
                width: Math.min(implicitWidth, control.availableWidth - (glyph.visible ? glyph.implicitWidth + content.spacing : 0))
                text: control.text
                font: control.font
                color: control.contentColor
                elide: Text.ElideRight
            }
        }
    }

    background: Item {
        implicitWidth: 64
        implicitHeight: control.unfilled ? 36 : 40
        // raised buttons sit one unit above the page
        Rectangle {
            visible: !control.unfilled && !control.filled && control.enabled
            anchors.fill: parent
            anchors.topMargin: 1
            anchors.bottomMargin: -1
            radius: Theme.borders.smallRadius
            color: Theme.colors.shadow
        }
        Rectangle {
            objectName: "buttonFrame"
            anchors.fill: parent
            radius: Theme.borders.smallRadius
            color: control.unfilled ? Theme.fixedColors.transparent
                 : !control.enabled ? Theme.colors.disabled
                 : control.filled ? Theme.colors.primary : Theme.colors.surface
            border.width: control.outlined ? Theme.borders.width : 0
            border.color: control.enabled ? Theme.colors.outline : Theme.colors.disabled
        }
        // pressed and hovered states
        Rectangle {
            anchors.fill: parent
            radius: Theme.borders.smallRadius
            color: control.filled ? Theme.colors.onPrimary : Theme.colors.primary
            opacity: control.down ? 0.12 : control.hovered ? 0.08 : control.visualFocus ? 0.12 : 0
        }
    }
}
