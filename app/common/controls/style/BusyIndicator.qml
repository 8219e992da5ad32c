import QtQuick
import QtQuick.Templates as T
import Korvane.Common

// The circular progress indicator, in the accent colour.
T.BusyIndicator {
    id: control

    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
    padding: 0

    // items with ids inside: made at once, not deferred (qmllint warns of it)
    contentItem: Canvas { // qmllint disable
        id: arc
        implicitWidth: 36
        implicitHeight: 36
        opacity: control.running ? 1 : 0
        visible: opacity > 0
        property color stroke: Theme.colors.primary
        onStrokeChanged: requestPaint()
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const line = 4
            const r = Math.min(width, height) / 2 - line / 2
            ctx.lineWidth = line
            ctx.lineCap = "round"
            ctx.strokeStyle = stroke
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, 0, Math.PI * 1.5)
            ctx.stroke()
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: control.running && control.visible
        }
    }
}
