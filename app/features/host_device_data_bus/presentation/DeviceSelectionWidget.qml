import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvane.Common
import Korvane.HostSettings

// Two lists in one scrolling area: "Connected Devices" (list 0, the sensors to bind, in binding
// order) and "Available Devices" (list 1). Items are dragged between and within the lists; the
// "+" tile at the end of each list is its last drop position, and the area scrolls while a drag
// nears its top or bottom edge. Without dragging: a click, Enter or Space moves a sensor to the
// end of the other list; Ctrl+Up and Ctrl+Down move it up or down its list; Up and Down (and Tab)
// go from sensor to sensor. After every move the connected list is reported.
Item {
    id: widget
    objectName: "deviceSelectionWidget"

    // the candidates (Device values) and the bound list (MAC texts)
    property alias devices: lists.devices
    property alias selected: lists.selected
    // the user's local names (key text -> name), shown in place of the hardware's name
    property alias localNames: lists.localNames

    signal selectionChanged(var macs)

    // the item being dragged: its list, its index and what it shows
    property int dragList: -1
    property int dragIndex: -1
    property var dragItem: null
    readonly property bool dragging: dragItem !== null
    readonly property real dragThreshold: 8
    // the two list sections (list 0, list 1), for finding the drop position
    property var sections: []

    DeviceSelectionLists {
        id: lists
        unknownName: L10n.current.text("Unknown", "Неизвестное устройство")
        onSelectionChanged: macs => widget.selectionChanged(macs)
    }

    function startDrag(listIndex, itemIndex, item, point) {
        dragList = listIndex
        dragIndex = itemIndex
        dragItem = item
        moveDrag(point)
    }
    function moveDrag(point) {
        ghost.x = point.x - ghost.width / 2
        ghost.y = point.y - ghost.height / 2
    }
    // The drop position under `point` (widget coordinates): {list, index}, or null outside both lists.
    function dropTarget(point) {
        for (let list = 0; list < 2; ++list) {
            const section = sections[list]
            if (!section)
                continue
            const local = widget.mapToItem(section, point.x, point.y)
            if (local.x < 0 || local.x > section.width || local.y < 0 || local.y > section.height)
                continue
            // the items above the point, leaving out the dragged one
            let index = 0
            const tiles = section.tiles
            for (let i = 0; i < tiles.count; ++i) {
                if (list === dragList && i === dragIndex)
                    continue
                const tile = tiles.itemAt(i)
                const centre = tile.mapToItem(section, 0, tile.height / 2).y
                if (centre < local.y)
                    ++index
            }
            return { "list": list, "index": index }
        }
        return null
    }
    function finishDrag(point) {
        const target = dropTarget(point)
        const fromList = dragList
        const fromIndex = dragIndex
        cancelDrag()
        if (target !== null)
            lists.handleItemReorder(fromIndex, fromList, target.index, target.list)
    }
    function cancelDrag() {
        dragList = -1
        dragIndex = -1
        dragItem = null
    }

    // the sensor that keeps the keyboard focus after a move (its tile is made anew)
    property string focusMac: ""
    function tileOf(mac) {
        for (let list = 0; list < 2; ++list) {
            const tiles = sections[list] ? sections[list].tiles : null
            for (let i = 0; tiles && i < tiles.count; ++i) {
                const tile = tiles.itemAt(i)
                if (tile && tile.mac === mac)
                    return tile
            }
        }
        return null
    }
    function moveWithFocus(mac, fromIndex, fromList, toIndex, toList) {
        focusMac = mac
        lists.handleItemReorder(fromIndex, fromList, toIndex, toList)
    }
    // to the end of the other list
    function moveAcross(listIndex, itemIndex, mac) {
        const other = listIndex === 0 ? lists.available : lists.connected
        moveWithFocus(mac, itemIndex, listIndex, other.length, 1 - listIndex)
    }
    Connections {
        target: lists
        function onListsChanged() {
            if (widget.focusMac === "")
                return
            const mac = widget.focusMac
            widget.focusMac = ""
            Qt.callLater(() => {
                const tile = widget.tileOf(mac)
                if (tile) {
                    tile.forceActiveFocus()
                    widget.ensureVisible(tile)
                }
            })
        }
    }
    // scrolls the area so that the item is in view
    function ensureVisible(item) {
        const top = item.mapToItem(column, 0, 0).y
        if (top < flick.contentY)
            flick.contentY = top
        else if (top + item.height > flick.contentY + flick.height)
            flick.contentY = Math.min(top + item.height - flick.height, Math.max(0, flick.contentHeight - flick.height))
    }

    // While a drag is near the top or bottom edge of the area, the area scrolls towards it.
    readonly property real autoScrollMargin: 40
    Timer {
        id: autoScroll
        objectName: "dragAutoScroll"
        interval: 16
        repeat: true
        running: widget.dragging
        onTriggered: {
            const centre = widget.mapToItem(flick, 0, ghost.y + ghost.height / 2).y
            const room = Math.max(0, flick.contentHeight - flick.height)
            let step = 0
            if (centre < widget.autoScrollMargin)
                step = -Math.ceil((widget.autoScrollMargin - centre) / 4)
            else if (centre > flick.height - widget.autoScrollMargin)
                step = Math.ceil((centre - flick.height + widget.autoScrollMargin) / 4)
            if (step !== 0)
                flick.contentY = Math.max(0, Math.min(room, flick.contentY + step))
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight
        clip: true
        interactive: !widget.dragging
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            // inset by one unit, so that the clip leaves the tiles' right borders whole
            x: 1
            width: flick.width - 2
            spacing: Theme.spacing.lg

            Repeater {
                model: 2
                delegate: Column {
                    id: section
                    required property int index
                    readonly property int listIndex: index
                    readonly property var items: index === 0 ? lists.connected : lists.available
                    property alias tiles: repeater

                    objectName: index === 0 ? "connectedDevicesList" : "availableDevicesList"
                    width: column.width
                    spacing: Theme.spacing.xs
                    Component.onCompleted: widget.sections[listIndex] = section

                    Text {
                        objectName: "listHeader"
                        font.family: Theme.textTheme.titleMedium.font.family
                        font.pixelSize: Theme.textTheme.titleMedium.font.pixelSize
                        font.bold: true
                        color: Theme.textTheme.titleMedium.color
                        text: section.listIndex === 0 ? L10n.current.text("Connected Devices", "Подключенные Устройства")
                                                      : L10n.current.text("Available Devices", "Доступные Устройства")
                    }
                    Rectangle {
                        width: section.width
                        height: 1
                        color: Theme.colors.outlineVariant
                    }
                    Repeater {
                        id: repeater
                        model: section.items
                        delegate: DeviceTile {
                            id: tile
                            required property var modelData
                            required property int index
                            objectName: "deviceTile_" + modelData.mac
                            width: section.width
                            mac: modelData.mac
                            deviceName: modelData.deviceName
                            unknownName: lists.unknownName
                            opacity: widget.dragging && widget.dragList === section.listIndex && widget.dragIndex === index ? 0.3 : 1
                            activeFocusOnTab: true
                            focused: activeFocus

                            Keys.onPressed: event => {
                                const up = event.key === Qt.Key_Up
                                const down = event.key === Qt.Key_Down
                                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                                    widget.moveAcross(section.listIndex, tile.index, tile.mac)
                                } else if ((up || down) && (event.modifiers & Qt.ControlModifier)) {
                                    const to = tile.index + (up ? -1 : 1)
                                    if (to >= 0 && to < section.items.length)
                                        widget.moveWithFocus(tile.mac, tile.index, section.listIndex, to, section.listIndex)
                                } else if (up || down) {
                                    const next = repeater.itemAt(tile.index + (up ? -1 : 1))
                                    if (next) {
                                        next.forceActiveFocus()
                                        widget.ensureVisible(next)
                                    }
                                } else {
                                    return
                                }
                                event.accepted = true
                            }

                            MouseArea {
                                anchors.fill: parent
                                preventStealing: true
                                cursorShape: widget.dragging ? Qt.ClosedHandCursor : Qt.OpenHandCursor
                                property point pressedAt
                                onPressed: mouse => pressedAt = Qt.point(mouse.x, mouse.y)
                                onPositionChanged: mouse => {
                                    const point = mapToItem(widget, mouse.x, mouse.y)
                                    if (!widget.dragging) {
                                        if (Math.abs(mouse.x - pressedAt.x) + Math.abs(mouse.y - pressedAt.y) < widget.dragThreshold)
                                            return
                                        widget.startDrag(section.listIndex, tile.index, tile.modelData, point)
                                    } else {
                                        widget.moveDrag(point)
                                    }
                                }
                                onReleased: mouse => {
                                    if (widget.dragging)
                                        widget.finishDrag(mapToItem(widget, mouse.x, mouse.y))
                                    else
                                        widget.moveAcross(section.listIndex, tile.index, tile.mac)
                                }
                                onCanceled: widget.cancelDrag()
                            }
                        }
                    }
                    Text {
                        objectName: "emptyListText"
                        visible: section.items.length === 0
                        width: section.width
                        padding: Theme.spacing.lg
                        horizontalAlignment: Text.AlignHCenter
                        font.family: Theme.textTheme.bodyMedium.font.family
                        font.pixelSize: Theme.textTheme.bodyMedium.font.pixelSize
                        font.italic: true
                        color: Theme.colors.disabled
                        text: section.listIndex === 0 ? L10n.current.text("No connected devices", "Нет подключенных устройств")
                                                      : L10n.current.text("No available devices", "Нет доступных устройств")
                    }
                    // the last drop position of the list
                    Rectangle {
                        objectName: "dropTile"
                        width: section.width
                        height: 40
                        radius: Theme.borders.smallRadius
                        color: Theme.fixedColors.transparent
                        border.width: 1
                        border.color: Theme.colors.outlineVariant
                        AppIcon {
                            anchors.centerIn: parent
                            name: "add"
                            size: Theme.icons.lg
                            color: Theme.colors.onSurfaceVariant
                        }
                    }
                }
            }
        }
    }

    // the dragged item, following the pointer
    DeviceTile {
        id: ghost
        visible: widget.dragging
        width: column.width
        opacity: 0.85
        z: 10
        mac: widget.dragItem ? widget.dragItem.mac : ""
        deviceName: widget.dragItem ? widget.dragItem.deviceName : ""
        unknownName: lists.unknownName
    }

    // A sensor: chip icon, MAC in a monospace font, the name unless it is the "Unknown" text.
    component DeviceTile: Rectangle {
        id: deviceTile
        property string mac
        property string deviceName
        // the language's name of a sensor without one (shown without a subtitle)
        property string unknownName
        // has the keyboard focus: drawn with the primary colour's border
        property bool focused: false

        implicitHeight: tileRow.implicitHeight + 2 * Theme.spacing.xs
        radius: Theme.borders.smallRadius
        color: Theme.colors.surface
        // a hairline: half a unit where a unit has two pixels or more, one pixel otherwise (a
        // half-pixel line would vanish on the straight edges)
        border.width: focused ? 2 : Theme.thinBorderWidth
        border.color: focused ? Theme.colors.primary : Theme.borders.color

        RowLayout {
            id: tileRow
            anchors.fill: parent
            anchors.leftMargin: Theme.spacing.md
            anchors.rightMargin: Theme.spacing.md
            spacing: Theme.spacing.md
            AppIcon {
                name: "memory"
                size: 16
                color: Theme.colors.primary
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Text {
                    objectName: "tileMac"
                    Layout.fillWidth: true
                    font.family: "monospace"
                    font.pixelSize: Theme.textTheme.bodyMedium.font.pixelSize
                    color: Theme.textTheme.bodyMedium.color
                    text: deviceTile.mac
                }
                AppText {
                    objectName: "tileName"
                    Layout.fillWidth: true
                    visible: deviceTile.deviceName !== deviceTile.unknownName
                    textStyle: Theme.textTheme.bodySmall
                    color: Theme.colors.onSurfaceVariant
                    text: deviceTile.deviceName
                    elide: Text.ElideRight
                }
            }
        }
    }
}
