import QtQuick
import QtQuick.Templates as T
import Korvane.Common

T.Dialog {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding,
                            implicitHeaderWidth, implicitFooterWidth)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding
                             + (implicitHeaderHeight > 0 ? implicitHeaderHeight + spacing : 0)
                             + (implicitFooterHeight > 0 ? implicitFooterHeight + spacing : 0))
    padding: 24
    topPadding: 16
    font: Theme.textTheme.bodyMedium.font

    background: Rectangle {
        radius: Theme.borders.largeRadius
        color: Theme.colors.surface
        border.width: Theme.thinBorderWidth
        border.color: Theme.colors.outlineVariant
    }

    header: Text {
        text: control.title
        visible: control.title
        elide: Text.ElideRight
        font: Theme.textTheme.titleLarge.font
        color: Theme.colors.onSurface
        padding: 24
        bottomPadding: 0
    }

    T.Overlay.modal: Rectangle {
        color: Theme.colors.scrim
    }
    T.Overlay.modeless: Rectangle {
        color: Theme.fixedColors.transparent
    }
}
