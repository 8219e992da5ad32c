import QtQuick
import Korvane.Common

// A linear progress bar, 8 high, filled to percent / 100 in `barColor` (the accent colour when
// none is given). It starts empty when first shown and glides to each new value.
Item {
    id: bar

    property int percent: 0
    property var barColor: undefined
    // the fill as drawn now, 0..1
    property real shownFraction: 0

    implicitHeight: 8
    implicitWidth: 200

    Behavior on shownFraction {
        NumberAnimation { duration: Theme.animation.medium; easing.type: Easing.OutCubic }
    }
    Component.onCompleted: shownFraction = Qt.binding(() => Math.max(0, Math.min(100, bar.percent)) / 100)

    Rectangle {
        objectName: "dfuProgressTrack"
        anchors.fill: parent
        radius: height / 2
        color: Theme.colors.outlineVariant
    }
    Rectangle {
        objectName: "dfuProgressFill"
        height: parent.height
        width: parent.width * bar.shownFraction
        radius: height / 2
        color: bar.barColor !== undefined ? bar.barColor : Theme.colors.primary
    }
}
