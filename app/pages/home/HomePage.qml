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

    readonly property string bluetoothState: bluetoothStatus ? bluetoothStatus.state : ""
    readonly property string locationState: locationStatus ? locationStatus.state : ""
    readonly property string scanState: scanBloc ? scanBloc.state : ""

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
                color: Qt.rgba(Theme.colors.surfaceContainerHighest.r, Theme.colors.surfaceContainerHighest.g,
                               Theme.colors.surfaceContainerHighest.b, 0.7)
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
        sourceComponent: page.bluetoothState === "BluetoothStatusEnabled" ? locationContent : bluetoothDisabled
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
                switch (page.locationState) {
                case "LocationStatusEnabled":
                    return scanContent
                case "LocationStatusBlocInitial":
                case "LocationStatusDisabled":
                case "LocationStatusError":
                    return locationDisabled
                default:
                    return null
                }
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

            readonly property bool showList: page.scanState === "ScanDevicesUpdated" && page.scanBloc.deviceCount > 0

            function pullToRefresh() {
                if (page.scanBloc && !page.scanBloc.refreshing)
                    page.scanBloc.pullToRefresh()
            }

            Component.onCompleted: {
                if (page.bluetoothState === "BluetoothStatusEnabled" && page.locationState === "LocationStatusEnabled"
                        && page.scanBloc)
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
                            visible: page.scanState === "ScanError"
                        }
                        Column {
                            anchors.centerIn: parent
                            visible: page.scanState !== "ScanError"
                            spacing: 12
                            AppProgressIndicator {
                                anchors.horizontalCenter: parent.horizontalCenter
                            }
                            AppText {
                                anchors.horizontalCenter: parent.horizontalCenter
                                textStyle: Theme.textTheme.titleMedium
                                text: L10n.isRussian ? "Идет поиск BLE устройств" : "Searching for BLE devices"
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
