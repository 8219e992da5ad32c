import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvane.BluetoothStatus
import Korvane.Common
import Korvane.LocationStatus

// The main screen: under the title bar, in a cascade, the Bluetooth status, then the location
// service status and, when both allow it, the scan: the searching placeholder, the scan error or
// the device list. A pull down on any of them starts a fresh scan.
Page {
    id: page
    objectName: "homePage"

    property QtObject bluetoothStatus: AppBlocs.bluetoothStatusBloc ?? null
    property QtObject locationStatus: AppBlocs.locationStatusBloc ?? null
    property QtObject scanBloc: AppBlocs.scanBloc ?? null

    readonly property bool bluetoothOn: bluetoothStatus ? bluetoothStatus.bluetoothOn : false
    readonly property bool locationOn: locationStatus ? locationStatus.locationOn : false
    readonly property bool scanFailed: scanBloc ? scanBloc.failed : false

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            AppText {
                objectName: "homeTitle"
                Layout.fillWidth: true
                text: "KORVANE"
                textStyle: Theme.textTheme.titleLarge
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

    // A disabled adapter is switched on only when the user presses "Retry": asking by itself would
    // switch back on an adapter the user has just switched off.

    // _BluetoothStatusContent
    Loader {
        id: bluetoothContent
        anchors.fill: parent
        sourceComponent: page.bluetoothOn ? locationContent : bluetoothDisabled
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
            }

            Component {
                id: deviceList
                DevicesList {
                    scanBloc: page.scanBloc
                    onPulledDown: content.pullToRefresh()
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
                    onDragEnded: if (verticalOvershoot < -80) content.pullToRefresh()

                    Item {
                        width: frame.width
                        height: frame.height
                        ScanErrorWdiget {
                            anchors.centerIn: parent
                            visible: page.scanFailed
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

            // the refresh indicator: spins while a pull waits for the scan
            BusyIndicator {
                objectName: "refreshIndicator"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.top
                anchors.topMargin: 12
                z: 2
                running: visible
                visible: page.scanBloc !== null && page.scanBloc.refreshing
            }
        }
    }
}
