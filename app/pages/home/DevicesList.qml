import QtQuick
import Korvane.Common
import Korvane.Pages

// The devices of the scan in four stages: grids of extra-small and small compact cards, then
// columns of expandable and full cards; opens on the expandable stage. Cards are keyed by device:
// new readings update them in place, and each device keeps its expanded or collapsed card across
// updates and stages until it leaves the list.
Item {
    id: list

    property QtObject scanBloc: AppBlocs.scanBloc ?? null
    property QtObject userDataBloc: AppBlocs.deviceUserDataBloc ?? null
    // the search: text and kinds ("sensor", "gateway", "beacon")
    property string filterText
    property var filterKinds: []
    // what lies behind the list (the page's background): the cards show it frosted
    property Item backdrop: null
    // whether a device has a saved local name (the grid cards then make room for one)
    readonly property bool withLocalNames: userDataBloc !== null
        && Object.keys(userDataBloc.localDeviceNames ?? {}).length > 0
    readonly property alias model: devices
    readonly property alias zoomController: zoom

    // a pull down past the top of the stage shown: how far, and where the finger let go
    signal pullMoved(real distance)
    signal pullReleased(real distance)

    objectName: "devicesList"

    DeviceListModel {
        id: devices
        scanBloc: list.scanBloc
        userDataBloc: list.userDataBloc
        russian: L10n.isRussian
        filterText: list.filterText
        filterKinds: list.filterKinds
    }

    ZoomController {
        id: zoom
    }

    GlassBackdrop {
        id: frost
        source: list.backdrop
        // the background is drawn in the theme's colours
        revision: Theme.colors
    }

    ZoomableList {
        id: zoomable
        anchors.fill: parent
        controller: zoom
        initialStage: 2
        stages: [extraSmall, small, medium, large]
    }

    AppText {
        objectName: "noMatches"
        anchors.centerIn: parent
        visible: devices.filtering && devices.count === 0
        text: L10n.current.text("No device matches the search", "Нет устройств, подходящих под поиск")
        textStyle: Theme.textTheme.titleMedium
    }

    Component {
        id: extraSmall
        DeviceStage {
            model: devices
            size: 0
            withLocalNames: list.withLocalNames
            backdrop: frost
            onPullMoved: distance => list.pullMoved(distance)
            onPullReleased: distance => list.pullReleased(distance)
        }
    }
    Component {
        id: small
        DeviceStage {
            model: devices
            size: 1
            withLocalNames: list.withLocalNames
            backdrop: frost
            onPullMoved: distance => list.pullMoved(distance)
            onPullReleased: distance => list.pullReleased(distance)
        }
    }
    Component {
        id: medium
        DeviceStage {
            model: devices
            size: 2
            withLocalNames: list.withLocalNames
            backdrop: frost
            onPullMoved: distance => list.pullMoved(distance)
            onPullReleased: distance => list.pullReleased(distance)
        }
    }
    Component {
        id: large
        DeviceStage {
            model: devices
            size: 3
            withLocalNames: list.withLocalNames
            backdrop: frost
            onPullMoved: distance => list.pullMoved(distance)
            onPullReleased: distance => list.pullReleased(distance)
        }
    }
}
