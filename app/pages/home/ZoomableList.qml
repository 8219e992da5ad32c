import QtQuick
import Korvane.Pages

// Pages of stage layouts side by side, moved between by a ZoomController: a two-finger pinch
// (spread for the next stage, pinch for the previous), a touchpad pinch, Ctrl + wheel and
// Ctrl + plus / minus all ask the same controller, which takes one request per cooldown. Moving
// animates over `pageDuration` ms (ease-out cubic). Each page keeps its own scroll position.
// Pointer events reach the pages untouched.
Item {
    id: zoomable

    // the stage layouts, in order (components made once each)
    property list<Component> stages
    property ZoomController controller
    property int initialStage: 2
    property int pageDuration: 280
    property int currentStageIndex: 0
    // the page shown, moving between indexes while animating
    property real pagePosition: 0

    objectName: "zoomableList"
    clip: true
    implicitWidth: stages.length === 0 ? 0 : 100
    implicitHeight: stages.length === 0 ? 0 : 100

    function clampedInitialStage() {
        return stages.length === 0 ? 0 : Math.max(0, Math.min(initialStage, stages.length - 1))
    }

    function onPageChanged(index) {
        currentStageIndex = index
    }

    function onZoomChanged() {
        if (!controller || !controller.pending || !zoomable.visible)
            return
        const i = currentStageIndex
        const target = controller.targetIndex(i, stages.length)
        controller.resetScale()
        // a request while the page already moves there changes nothing: restarting the move would
        // keep it from ever arriving under a steady stream of requests
        if (pageAnimation.running && pageAnimation.to === target)
            return
        if (target !== i) {
            pageAnimation.stop()
            pageAnimation.from = pagePosition
            pageAnimation.to = target
            pageAnimation.start()
        }
    }

    Component.onCompleted: {
        currentStageIndex = clampedInitialStage()
        pagePosition = currentStageIndex
    }

    Connections {
        target: zoomable.controller
        function onChanged() { zoomable.onZoomChanged() }
    }

    NumberAnimation {
        id: pageAnimation
        target: zoomable
        property: "pagePosition"
        duration: zoomable.pageDuration
        easing.type: Easing.OutCubic
        onFinished: zoomable.onPageChanged(Math.round(zoomable.pagePosition))
    }

    PinchTracker {
        id: tracker
        controller: zoomable.controller
    }

    // each page placed at its own index (a Row would close the gaps the hidden pages leave)
    Item {
        id: pages
        x: -zoomable.pagePosition * zoomable.width
        width: zoomable.width * zoomable.stages.length
        height: zoomable.height
        Repeater {
            model: zoomable.stages
            Loader {
                required property int index
                required property var modelData
                objectName: "zoomStage" + index
                x: index * zoomable.width
                width: zoomable.width
                height: zoomable.height
                sourceComponent: modelData
                // pages off screen are not drawn
                visible: Math.abs(zoomable.pagePosition - index) < 1
            }
        }
    }

    // one finger of a pinch: follows one touch point and only watches
    component Finger: PointHandler {
        property PinchTracker pinch
        property int trackedId: -1
        target: null
        acceptedDevices: PointerDevice.TouchScreen
        onActiveChanged: {
            if (active) {
                trackedId = point.id
                pinch.pointerDown(point.id, point.scenePosition.x, point.scenePosition.y)
            } else if (trackedId !== -1) {
                pinch.pointerUp(trackedId)
                trackedId = -1
            }
        }
        onPointChanged: {
            if (active && trackedId === point.id)
                pinch.pointerMove(point.id, point.scenePosition.x, point.scenePosition.y)
        }
    }

    // the pinch listener over the pages: each handler takes one finger; the third one is there so
    // that a three-finger touch is seen as such (and zooms nothing) rather than as two fingers
    Item {
        anchors.fill: parent
        z: 1
        Finger { pinch: tracker }
        Finger { pinch: tracker }
        Finger { pinch: tracker }
        PinchHandler {
            target: null
            acceptedDevices: PointerDevice.TouchPad
            onActiveChanged: active ? tracker.gestureStarted() : tracker.gestureEnded()
            onActiveScaleChanged: if (active) tracker.gestureScale(activeScale)
        }
        WheelHandler {
            target: null
            acceptedModifiers: Qt.ControlModifier
            onWheel: event => {
                if (!zoomable.controller)
                    return
                if (event.angleDelta.y > 0)
                    zoomable.controller.requestForward()
                else if (event.angleDelta.y < 0)
                    zoomable.controller.requestBackward()
            }
        }
    }

    Shortcut {
        // (qmllint of Qt 6.4 knows no StandardKey)
        sequences: [StandardKey.ZoomIn, "Ctrl+="] // qmllint disable
        enabled: zoomable.visible && zoomable.controller !== null
        onActivated: zoomable.controller.requestForward()
    }
    Shortcut {
        sequences: [StandardKey.ZoomOut] // qmllint disable
        enabled: zoomable.visible && zoomable.controller !== null
        onActivated: zoomable.controller.requestBackward()
    }
}
