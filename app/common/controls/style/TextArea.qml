import QtQuick
import QtQuick.Templates as T
import Korvane.Common

T.TextArea {
    id: control

    implicitWidth: Math.max(contentWidth + leftPadding + rightPadding, implicitBackgroundWidth + leftInset + rightInset)
    implicitHeight: Math.max(contentHeight + topPadding + bottomPadding, implicitBackgroundHeight + topInset + bottomInset)

    leftPadding: 12
    rightPadding: 12
    topPadding: 10
    bottomPadding: 10
    font: Theme.textTheme.bodyLarge.font
    color: enabled ? Theme.colors.onSurface : Theme.colors.onDisabled
    placeholderTextColor: Theme.colors.onDisabled
    selectionColor: Theme.colors.primary
    selectedTextColor: Theme.colors.onPrimary
    wrapMode: TextEdit.Wrap

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 40
        radius: Theme.borders.smallRadius
        color: Theme.colors.surface
        border.width: control.activeFocus ? Theme.thinBorderWidth : Theme.borders.width
        border.color: control.activeFocus ? Theme.colors.secondary : Theme.colors.outline
    }
}
