import QtQuick
import QtQuick.Templates as T
import Korvane.Common

T.Popup {
    id: control
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    padding: 12

    background: Rectangle {
        radius: Theme.borders.radius
        color: Theme.colors.surface
        border.width: Theme.thinBorderWidth
        border.color: Theme.colors.outlineVariant
    }

    T.Overlay.modal: Rectangle {
        color: Theme.colors.scrim
    }
}
