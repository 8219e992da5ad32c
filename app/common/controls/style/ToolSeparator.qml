import QtQuick
import QtQuick.Templates as T
import Korvane.Common

T.ToolSeparator {
    id: control
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: vertical ? 6 : 2
    contentItem: Rectangle {
        implicitWidth: control.vertical ? 1 : 30
        implicitHeight: control.vertical ? 30 : 1
        color: Theme.colors.outlineVariant
    }
}
