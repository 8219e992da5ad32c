import QtQuick
import QtQuick.Templates as T
import Korvane.Common

// Page transitions: fade-upwards on Windows and Linux (the new page rises a quarter of the
// height while fading in), sliding from the side on macOS.
T.StackView {
    id: control

    readonly property bool sliding: Qt.platform.os === "osx" || Qt.platform.os === "ios"
    readonly property int duration: Theme.animation.medium

    pushEnter: Transition {
        ParallelAnimation {
            NumberAnimation { property: control.sliding ? "x" : "y"; from: control.sliding ? control.width : control.height / 4; to: 0; duration: control.duration; easing.type: Easing.OutCubic }
            NumberAnimation { property: "opacity"; from: control.sliding ? 1 : 0; to: 1; duration: control.duration; easing.type: Easing.InQuad }
        }
    }
    pushExit: Transition {
        NumberAnimation { property: "x"; from: 0; to: control.sliding ? -control.width / 3 : 0; duration: control.duration; easing.type: Easing.OutCubic }
    }
    popEnter: Transition {
        NumberAnimation { property: "x"; from: control.sliding ? -control.width / 3 : 0; to: 0; duration: control.duration; easing.type: Easing.OutCubic }
    }
    popExit: Transition {
        ParallelAnimation {
            NumberAnimation { property: control.sliding ? "x" : "y"; from: 0; to: control.sliding ? control.width : control.height / 4; duration: control.duration; easing.type: Easing.InCubic }
            NumberAnimation { property: "opacity"; from: 1; to: control.sliding ? 1 : 0; duration: control.duration; easing.type: Easing.OutQuad }
        }
    }
    replaceEnter: pushEnter
    replaceExit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: control.duration; easing.type: Easing.OutQuad }
    }
}
