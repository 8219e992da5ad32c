import QtQuick
import QtQuick.Templates as T
import Korvane.Common

// Pages: the surface colour behind everything; header and footer as given.
T.Page {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding,
                            implicitHeaderWidth, implicitFooterWidth)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding
                             + (implicitHeaderHeight > 0 ? implicitHeaderHeight + spacing : 0)
                             + (implicitFooterHeight > 0 ? implicitFooterHeight + spacing : 0))
    font: Theme.textTheme.bodyMedium.font

    background: Rectangle {
        color: Theme.colors.surface
    }
}
