import QtQuick
import Korvane.Common

// The pull-to-refresh indicator over the top of the scan content. While the content is pulled
// down past its top by `pull` pixels, the indicator comes down with it and its arc grows, turning
// with the pull, until the pull reaches `threshold`: from there on it is armed (fully drawn).
// `release(distance)` is called when the finger lets go: an armed release raises `triggered`, a
// shorter one does nothing (the content springs back and the indicator with it). While
// `refreshing`, the indicator rests below the top and spins; pulls are then ignored.
Item {
    id: indicator

    // how far the content is pulled down past its top, in pixels
    property real pull: 0
    property real threshold: 80
    property bool refreshing: false

    // 0 … 1: the share of the threshold pulled
    readonly property real progress: Math.max(0, Math.min(1, pull / threshold))
    readonly property bool armed: pull >= threshold
    // where the indicator rests while the refresh runs
    readonly property real restingY: 16

    signal triggered()

    function release(distance) {
        if (!refreshing && distance >= threshold)
            triggered()
    }

    objectName: "refreshIndicator"
    width: 40
    height: 40
    // down with the pull, somewhat slower than the finger and never further than the resting
    // place's double; at rest while refreshing
    y: refreshing ? restingY : Math.min(pull * 0.6, 2 * restingY + height) - height
    visible: refreshing || pull > 0
    opacity: refreshing || armed ? 1 : 0.35 + 0.65 * progress

    Behavior on y {
        enabled: indicator.refreshing
        NumberAnimation { duration: 150; easing.type: Easing.OutCubic }
    }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Theme.colors.card
        border.width: 1
        border.color: Theme.colors.cardBorder
    }

    // spins while refreshing; the arc inside turns with the pull
    Item {
        id: spinner
        anchors.fill: parent
        anchors.margins: 10

        RotationAnimator on rotation {
            running: indicator.refreshing && indicator.visible
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
        }

        Canvas {
            id: arc
            objectName: "refreshArc"
            anchors.fill: parent
            // the arc's sweep: up to most of a turn while pulling, three quarters while spinning
            readonly property real sweep: indicator.refreshing ? 0.75 : 0.8 * indicator.progress
            readonly property color stroke: Theme.colors.primary
            rotation: indicator.refreshing ? 0 : 270 * indicator.progress
            onSweepChanged: requestPaint()
            onStrokeChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                if (sweep <= 0)
                    return
                ctx.lineWidth = 2.5
                ctx.lineCap = "round"
                ctx.strokeStyle = stroke
                ctx.beginPath()
                const r = (Math.min(width, height) - ctx.lineWidth) / 2
                ctx.arc(width / 2, height / 2, r, -Math.PI / 2, -Math.PI / 2 + sweep * 2 * Math.PI, false)
                ctx.stroke()
            }
        }
    }
}
