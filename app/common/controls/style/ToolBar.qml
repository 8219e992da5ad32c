import QtQuick
import QtQuick.Templates as T
import Korvane.Common

// The app bar: the card colour behind, the on-surface colour for its content, no elevation and
// no tint (also when content scrolls under it).
T.ToolBar {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    leftPadding: 4
    rightPadding: 4
    font: Theme.textTheme.titleLarge.font

    background: Rectangle {
        implicitHeight: 56
        color: Theme.colors.card
    }
}
