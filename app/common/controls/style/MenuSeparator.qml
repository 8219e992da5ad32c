import QtQuick
import QtQuick.Templates as T
import Korvane.Common

// Dividers: the outline-variant colour, 1 thick.
T.MenuSeparator {
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    verticalPadding: 0
    contentItem: Rectangle {
        implicitWidth: 188
        implicitHeight: 1
        color: Theme.colors.outlineVariant
    }
}
