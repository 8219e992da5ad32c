import QtQuick
import Korvane.Common
import Korvane.Pages

// One stage of the device list: the devices as a wrapping grid of compact cards (sizes 0 and 1)
// or as a column of cards (sizes 2 and 3). Its own scrolling view, always scrollable and
// bouncing at its ends, keeps its own scroll position.
// A pull down past the top is reported while it lasts (`pullMoved`, also as the view springs back;
// the bounce of a flick is no pull) and when the finger lets go (`pullReleased`); the home page
// decides whether it refreshes.
//
// The grid's cards share one width within the stage's range (100–140 or 140–180): as many cards
// as fit at no less than what a card's content needs (the range's minimum at least), widened to
// fill the row up to the maximum. Every row is centred, the last one too. Cards share one height,
// that of a card with a local name, a MAC and both reading chips at that width, so no content
// ever leaves its card.
Item {
    id: stage

    property DeviceListModel model
    // DeviceCardSize
    property int size: 2
    // whether some device has a local name: the grid's cards then make room for it
    property bool withLocalNames: false
    // the blurred picture behind the cards, when there is one
    property GlassBackdrop backdrop: null
    readonly property Flickable view: size < 2 ? grid : column

    // how far the view is pulled down past its top, in pixels
    signal pullMoved(real distance)
    signal pullReleased(real distance)

    readonly property real maxCardWidth: size === 0 ? 140 : 180
    readonly property real minCardWidth: size === 0 ? 100 : 140
    readonly property real gap: 10
    // what a compact card needs at the least: its MAC and both chips side by side
    readonly property real neededWidth: Math.min(maxCardWidth, Math.max(minCardWidth, probe.implicitWidth))
    readonly property real available: Math.max(0, width - 2 * gap)
    readonly property int columns: Math.max(1, Math.floor((available + gap) / (neededWidth + gap)))
    readonly property real cardWidth: Math.min(maxCardWidth, (available - (columns - 1) * gap) / columns)
    readonly property real cardHeight: probe.implicitHeight

    // the tallest content a grid card can have, at the grid's card width (never seen: a hidden
    // item's positioners would leave its content out)
    DeviceCard {
        id: probe
        objectName: "cardProbe"
        opacity: 0
        enabled: false
        index: -1
        deviceKey: ""
        deviceName: ""
        localName: stage.withLocalNames ? "W" : ""
        mac: "DD:DD:DD:DD:DD:DD"
        temp: -88.8
        rssi: -100
        power: undefined
        timeStamp: 0
        sensorGroups: []
        expanded: false
        size: Math.min(stage.size, 1)
        width: stage.cardWidth
    }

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
        cellWidth: stage.cardWidth + stage.gap
        cellHeight: stage.cardHeight + stage.gap
        // no highlight is drawn: its default (empty) item would still glide after the current
        // card for seconds whenever arrivals push it down, a frame each time
        highlightFollowsCurrentItem: false
        onVerticalOvershootChanged: stage.pullMoved(flicking ? 0 : Math.max(0, -verticalOvershoot))
        onDragEnded: stage.pullReleased(Math.max(0, -verticalOvershoot))
        delegate: Item {
            id: cell
            width: grid.cellWidth
            height: grid.cellHeight
            required property var model
            // the last row, when not full, moves right by half of what it lacks
            readonly property int lastRowCount: grid.count % stage.columns
            readonly property bool inLastRow: lastRowCount > 0 && model.index >= grid.count - lastRowCount
            DeviceCard {
                x: cell.inLastRow ? (stage.columns - cell.lastRowCount) * grid.cellWidth / 2 : 0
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
                backdrop: stage.backdrop
                width: stage.cardWidth
                height: stage.cardHeight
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
        highlightFollowsCurrentItem: false
        onVerticalOvershootChanged: stage.pullMoved(flicking ? 0 : Math.max(0, -verticalOvershoot))
        onDragEnded: stage.pullReleased(Math.max(0, -verticalOvershoot))
        delegate: DeviceCard {
            size: stage.size
            listModel: stage.model
            backdrop: stage.backdrop
            x: 16
            width: column.width - 32
        }
    }
}
