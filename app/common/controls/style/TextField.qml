import QtQuick
import QtQuick.Templates as T
import Korvane.Common

T.TextField {
    id: control

    implicitWidth: implicitBackgroundWidth + leftInset + rightInset
                   || Math.max(contentWidth, placeholder.implicitWidth) + leftPadding + rightPadding
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding,
                             placeholder.implicitHeight + topPadding + bottomPadding)

    leftPadding: 12
    rightPadding: 12
    topPadding: 10
    bottomPadding: 10
    font: Theme.textTheme.bodyLarge.font
    color: enabled ? Theme.colors.onSurface : Theme.colors.onDisabled
    placeholderTextColor: Theme.colors.onDisabled
    selectionColor: Theme.colors.primary
    selectedTextColor: Theme.colors.onPrimary
    verticalAlignment: TextInput.AlignVCenter

    Text {
        id: placeholder
        x: control.leftPadding
        y: control.topPadding
        width: control.width - (control.leftPadding + control.rightPadding)
        height: control.height - (control.topPadding + control.bottomPadding)
        text: control.placeholderText
        font: control.font
        color: control.placeholderTextColor
        verticalAlignment: control.verticalAlignment
        visible: !control.length && !control.preeditText
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 40
        radius: Theme.borders.smallRadius
        color: Theme.colors.surface
        border.width: control.activeFocus ? Theme.thinBorderWidth : Theme.borders.width
        border.color: control.activeFocus ? Theme.colors.secondary : Theme.colors.outline
    }
}
