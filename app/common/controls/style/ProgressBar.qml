import QtQuick
import QtQuick.Templates as T
import Korvane.Common

// The linear progress indicator, in the accent colour on the container colour.
T.ProgressBar {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    // items with ids inside: made at once, not deferred (qmllint warns of it)
    contentItem: Item { // qmllint disable
        implicitWidth: 200
        implicitHeight: 4
        clip: true
        Rectangle {
            id: bar
            height: parent.height
            radius: height / 2
            color: Theme.colors.primary
            width: control.indeterminate ? parent.width / 3 : control.visualPosition * parent.width
            XAnimator on x {
                running: control.indeterminate && control.visible
                from: -bar.width
                to: control.availableWidth
                duration: 1200
                loops: Animation.Infinite
            }
        }
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 4
        radius: height / 2
        color: Theme.colors.primaryContainer
    }
}
