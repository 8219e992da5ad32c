import QtQuick
import Korvane.Pages

// One stage of the device list: the devices as a centred wrapping grid of compact cards (sizes 0
// and 1: boxes 100–140 and 140–180 wide) or as a column of cards (sizes 2 and 3). Its own
// scrolling view, always scrollable and bouncing at its ends, keeps its own scroll position.
// A pull down past the top is reported while it lasts (`pullMoved`, also as the view springs back;
// the bounce of a flick is no pull) and when the finger lets go (`pullReleased`); the home page
// decides whether it refreshes.
Item {
    id: stage

    property DeviceListModel model
    // DeviceCardSize
    property int size: 2
    readonly property Flickable view: size < 2 ? grid : column

    // how far the view is pulled down past its top, in pixels
    signal pullMoved(real distance)
    signal pullReleased(real distance)

    readonly property real maxCardWidth: size === 0 ? 140 : 180
    readonly property real minCardWidth: size === 0 ? 100 : 140
    readonly property real gap: 10
    readonly property int columns: Math.max(1, Math.floor((width - 2 * gap + gap) / (maxCardWidth + gap)))

    GridView {
        id: grid
        objectName: "stageView"
        // the columns centred: the view starts at the left gap (its right part stays empty)
        anchors.fill: parent
        anchors.leftMargin: Math.max(0, (stage.width - stage.columns * cellWidth + stage.gap) / 2)
        visible: stage.size < 2
        // only the view in use makes cards
        model: stage.size < 2 ? stage.model : null
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragAndOvershootBounds
        topMargin: stage.gap
        bottomMargin: stage.gap
        cellWidth: stage.maxCardWidth + stage.gap
        cellHeight: stage.size === 0 ? 78 : 82
        onVerticalOvershootChanged: stage.pullMoved(flicking ? 0 : Math.max(0, -verticalOvershoot))
        onDragEnded: stage.pullReleased(Math.max(0, -verticalOvershoot))
        delegate: Item {
            id: cell
            width: grid.cellWidth
            height: grid.cellHeight
            required property var model
            DeviceCard {
                index: cell.model.index
                deviceKey: cell.model.deviceKey
                deviceName: cell.model.deviceName
                localName: cell.model.localName
                mac: cell.model.mac
                temp: cell.model.temp
                rssi: cell.model.rssi
                power: cell.model.power
                timeStamp: cell.model.timeStamp
                sensorGroups: cell.model.sensorGroups
                expanded: cell.model.expanded
                size: stage.size
                listModel: stage.model
                width: stage.maxCardWidth
                height: grid.cellHeight - stage.gap
            }
        }
    }

    ListView {
        id: column
        objectName: "stageView"
        anchors.fill: parent
        visible: stage.size >= 2
        model: stage.size >= 2 ? stage.model : null
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragAndOvershootBounds
        spacing: stage.gap
        topMargin: stage.gap
        bottomMargin: stage.gap
        cacheBuffer: 400
        onVerticalOvershootChanged: stage.pullMoved(flicking ? 0 : Math.max(0, -verticalOvershoot))
        onDragEnded: stage.pullReleased(Math.max(0, -verticalOvershoot))
        delegate: DeviceCard {
            size: stage.size
            listModel: stage.model
            x: 16
            width: column.width - 32
        }
    }
}
