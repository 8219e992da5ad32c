import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvane.BluetoothStatus
import Korvane.Common
import Korvane.LocationStatus
import Korvane.Pages

// The main screen: under the title bar, in a cascade, the Bluetooth status, then the location
// service status and, when both allow it, the scan: the searching placeholder, the scan error or
// the device list. A pull down on any of them starts a fresh scan.
// The search (Ctrl+F or the search button; Esc clears and closes it) narrows the list to the
// devices whose address, local name or hardware name holds the text, and to the kinds of the
// checked chips; the title bar then shows how many of the list are shown. The export button
// writes the devices shown to a CSV or JSON lines file. While another page lies over it, the list
// holds still (the scan is paused) and goes on from where it was.
Page {
    id: page
    objectName: "homePage"

    property QtObject bluetoothStatus: AppBlocs.bluetoothStatusBloc ?? null
    property QtObject locationStatus: AppBlocs.locationStatusBloc ?? null
    property QtObject scanBloc: AppBlocs.scanBloc ?? null

    readonly property bool bluetoothOn: bluetoothStatus ? bluetoothStatus.bluetoothOn : false
    readonly property bool locationOn: locationStatus ? locationStatus.locationOn : false
    readonly property bool scanFailed: scanBloc ? scanBloc.failed : false

    property bool searchOpen: false
    property alias searchText: searchField.text
    // the checked kind chips: "sensor", "gateway", "beacon"
    property var searchKinds: []
    // the list's model while the list is shown
    property DeviceListModel listModel: null

    function openSearch() {
        searchOpen = true
        searchField.forceActiveFocus()
    }
    function closeSearch() {
        searchField.clear()
        searchKinds = []
        searchOpen = false
    }
    function toggleKind(kind) {
        const kinds = searchKinds.filter(k => k !== kind)
        if (kinds.length === searchKinds.length)
            kinds.push(kind)
        searchKinds = kinds
    }

    Shortcut {
        // (qmllint of Qt 6.4 knows no StandardKey)
        sequences: [StandardKey.Find] // qmllint disable
        enabled: page.visible
        onActivated: page.openSearch()
    }
    Shortcut {
        sequence: "Esc"
        enabled: page.visible && page.searchOpen
        onActivated: page.closeSearch()
    }

    DeviceListExport {
        id: exporter
        onExported: (count, path) => SnackBarMessenger.show(
            L10n.current.text("Exported %1 devices to %2", "Экспортировано устройств: %1, файл %2").arg(count).arg(path))
        onFailed: reason => SnackBarMessenger.show(
            L10n.current.text("Could not export the list: %1", "Не удалось экспортировать список: %1").arg(reason))
    }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            spacing: 8
            AppText {
                objectName: "homeTitle"
                Layout.fillWidth: !page.searchOpen
                text: "KORVANE"
                textStyle: Theme.textTheme.titleLarge
            }
            TextField {
                id: searchField
                objectName: "searchField"
                visible: page.searchOpen
                Layout.fillWidth: true
                Layout.leftMargin: 8
                placeholderText: L10n.current.text("MAC, name or hardware", "MAC, имя или оборудование")
                Keys.onEscapePressed: page.closeSearch()
            }
            AppText {
                objectName: "filterCount"
                visible: page.listModel !== null && page.listModel.filtering
                text: page.listModel
                    ? L10n.current.text("%1 of %2", "%1 из %2").arg(page.listModel.count).arg(page.listModel.totalCount)
                    : ""
                textStyle: Theme.textTheme.titleSmall
            }
            ToolButton {
                objectName: "searchButton"
                icon.name: page.searchOpen ? "search_off" : "search"
                onClicked: page.searchOpen ? page.closeSearch() : page.openSearch()
            }
            ToolButton {
                id: exportButton
                objectName: "exportButton"
                icon.name: "file_download"
                enabled: page.listModel !== null && page.listModel.count > 0 && !exporter.busy
                onClicked: exportMenu.open()
                Menu {
                    id: exportMenu
                    y: exportButton.height
                    MenuItem {
                        objectName: "exportCsvItem"
                        text: L10n.current.text("Export as CSV", "Экспорт в CSV")
                        onTriggered: exporter.exportList(page.listModel, "csv")
                    }
                    MenuItem {
                        objectName: "exportJsonLinesItem"
                        text: L10n.current.text("Export as JSON lines", "Экспорт в JSON lines")
                        onTriggered: exporter.exportList(page.listModel, "jsonl")
                    }
                }
            }
            ToolButton {
                objectName: "appSettingsButton"
                icon.name: "settings"
                onClicked: Router.go("/appSettings")
            }
        }
    }

    background: Rectangle {
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.colors.surface }
            GradientStop {
                position: 1
                color: Theme.withAlpha(Theme.colors.surfaceContainerHighest, 0.7)
            }
        }
    }

    // after the first frame, while the page is still shown
    // (qmllint of Qt 6.4 takes Qt.callLater for a property)
    Component.onCompleted: Qt.callLater(function () { // qmllint disable
        if (!page.visible)
            return
        if (page.bluetoothStatus)
            page.bluetoothStatus.checkBluetoothStatus()
        if (page.locationStatus)
            page.locationStatus.checkLocationStatus()
    })

    // Another page lies over this one (a device's page, the application settings), from the moment
    // it starts to come until this page is on top again. Meanwhile the scan is paused and the
    // content keeps its size, so the list, the devices' history, the open cards and the scroll
    // position stay as they were, and the list goes on from there.
    property bool covered: false

    function cover() {
        if (covered)
            return
        covered = true
        if (scanBloc)
            scanBloc.pause()
    }
    function uncover() {
        if (!covered)
            return
        covered = false
        if (scanBloc)
            scanBloc.resume()
    }
    StackView.onDeactivating: cover()
    StackView.onDeactivated: cover()
    StackView.onActivated: uncover()

    // A disabled adapter is switched on only when the user presses "Retry": asking by itself would
    // switch back on an adapter the user has just switched off.

    // the kind chips of the search
    Row {
        id: filterBar
        objectName: "filterBar"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.leftMargin: 16
        anchors.topMargin: visible ? 10 : 0
        height: visible ? implicitHeight : 0
        visible: page.searchOpen
        spacing: 8
        Repeater {
            model: [
                {kind: "sensor", icon: "sensors", en: "Sensors", ru: "Датчики"},
                {kind: "gateway", icon: "router", en: "Gateways", ru: "Шлюзы"},
                {kind: "beacon", icon: "bluetooth_searching", en: "Beacons", ru: "Маяки"}
            ]
            KindChip {
                required property var modelData
                objectName: "kindChip_" + modelData.kind
                text: L10n.current.text(modelData.en, modelData.ru)
                iconName: modelData.icon
                checked: page.searchKinds.indexOf(modelData.kind) >= 0
                onToggled: page.toggleKind(modelData.kind)
            }
        }
    }

    // _BluetoothStatusContent
    Loader {
        id: bluetoothContent
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: filterBar.bottom
        anchors.topMargin: filterBar.visible ? 4 : 0
        sourceComponent: page.bluetoothOn ? locationContent : bluetoothDisabled
    }
    // down to the bottom, but not while covered: a hidden page is laid out without its header, and
    // the list, taller meanwhile, would give up its scroll position near its end
    Binding {
        target: bluetoothContent
        property: "height"
        value: bluetoothContent.parent.height - bluetoothContent.y
        when: !page.covered
        restoreMode: Binding.RestoreNone
    }

    Component {
        id: bluetoothDisabled
        BluetoothDisabledWidget {
            action: function () { if (page.bluetoothStatus) page.bluetoothStatus.enableBluetooth() }
        }
    }

    // _LocationStatusContent
    Component {
        id: locationContent
        Loader {
            sourceComponent: {
                if (!page.locationStatus)
                    return null
                return page.locationOn ? scanContent : locationDisabled
            }
        }
    }

    Component {
        id: locationDisabled
        LocationServiceErrorWidget {
            action: function () { if (page.locationStatus) page.locationStatus.enableLocation() }
        }
    }

    // _ScanContent
    Component {
        id: scanContent
        Item {
            id: content
            objectName: "scanContent"

            readonly property bool showList: page.scanBloc !== null && page.scanBloc.deviceCount > 0
            // how far the list or the placeholder is pulled down past its top
            property real pull: 0

            function pullReleased(distance) {
                refreshIndicator.release(distance)
            }
            function pullToRefresh() {
                if (page.scanBloc && !page.scanBloc.refreshing)
                    page.scanBloc.pullToRefresh()
            }

            Component.onCompleted: {
                if (page.bluetoothOn && page.locationOn && page.scanBloc)
                    page.scanBloc.refresh()
            }

            Loader {
                anchors.fill: parent
                sourceComponent: content.showList ? deviceList : placeholder
                // the view that was pulled is gone
                onLoaded: content.pull = 0
            }

            Component {
                id: deviceList
                DevicesList {
                    id: devicesList
                    scanBloc: page.scanBloc
                    filterText: page.searchText
                    filterKinds: page.searchKinds
                    backdrop: page.background
                    onPullMoved: distance => content.pull = distance
                    onPullReleased: distance => content.pullReleased(distance)
                    Binding {
                        target: page
                        property: "listModel"
                        value: devicesList.model
                    }
                }
            }

            // as large as the space, in a view that can always be pulled
            Component {
                id: placeholder
                Flickable {
                    id: frame
                    objectName: "scanPlaceholder"
                    contentWidth: width
                    contentHeight: height
                    flickableDirection: Flickable.VerticalFlick
                    boundsBehavior: Flickable.DragAndOvershootBounds
                    onVerticalOvershootChanged: content.pull = flicking ? 0 : Math.max(0, -verticalOvershoot)
                    onDragEnded: content.pullReleased(Math.max(0, -verticalOvershoot))

                    Item {
                        width: frame.width
                        height: frame.height
                        ScanErrorWdiget {
                            anchors.centerIn: parent
                            visible: page.scanFailed
                            reason: page.scanBloc ? page.scanBloc.errorText : ""
                            onRetryClicked: if (page.scanBloc) page.scanBloc.refresh()
                        }
                        Column {
                            anchors.centerIn: parent
                            visible: !page.scanFailed
                            spacing: 12
                            AppProgressIndicator {
                                anchors.horizontalCenter: parent.horizontalCenter
                            }
                            AppText {
                                anchors.horizontalCenter: parent.horizontalCenter
                                textStyle: Theme.textTheme.titleMedium
                                text: L10n.current.text("Searching for BLE devices", "Идет поиск BLE устройств")
                            }
                        }
                    }
                }
            }

            // follows a pull, starts the refresh past its threshold and spins while it waits
            PullRefreshIndicator {
                id: refreshIndicator
                anchors.horizontalCenter: parent.horizontalCenter
                z: 2
                pull: content.pull
                refreshing: page.scanBloc !== null && page.scanBloc.refreshing
                onTriggered: content.pullToRefresh()
            }
        }
    }
}
