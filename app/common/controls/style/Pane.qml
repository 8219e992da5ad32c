import QtQuick
import QtQuick.Templates as T
import Korvane.Common

T.Pane {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    padding: 12
    font: Theme.textTheme.bodyMedium.font

    background: Rectangle {
        color: Theme.colors.surface
    }
}
