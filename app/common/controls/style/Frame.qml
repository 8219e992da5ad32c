import QtQuick
import QtQuick.Templates as T
import Korvane.Common

// Cards: the card colour, no elevation, no margin, corner radius 24, a 0.5-wide border.
T.Frame {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    padding: 12

    background: Rectangle {
        radius: Theme.borders.largeRadius
        color: Theme.colors.card
        border.width: Theme.thinBorderWidth
        border.color: Theme.colors.cardBorder
    }
}
