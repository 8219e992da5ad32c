import QtQuick
import QtQuick.Controls
import Korvane.Common
import Korvane.Connect
import Korvane.SensorSettings

// Opens the link to one device and, in its own place, shows the progress, the settings page of
// the device's kind, why the device has none, or why the connect failed; the progress, no-settings
// and error views have the back arrow. Leaving the page releases the link (a connect that still
// runs is only interrupted).
Page {
    id: page
    objectName: "connectPage"

    // the MAC text of the route's "id"
    property string deviceKey

    // the gateway settings page
    readonly property url hostSettingsPage: Qt.resolvedUrl("../HostSettings/HostDeviceSettingsPage.qml")

    ConnectBlocAdapter {
        id: connectBlocAdapter
        deviceKey: page.deviceKey
    }

    Loader {
        id: content
        objectName: "connectContent"
        anchors.fill: parent
        sourceComponent: {
            switch (connectBlocAdapter.view) {
            case ConnectBlocAdapter.Connecting:
                return inProgress
            case ConnectBlocAdapter.SensorSettings:
                return sensorSettings
            case ConnectBlocAdapter.HostSettings:
                return hostSettings
            case ConnectBlocAdapter.Failed:
                return connectError
            default:
                return noSettings
            }
        }
    }

    Component {
        id: inProgress
        ConnectionInProgressPage {
            title: page.deviceKey
        }
    }
    Component {
        id: connectError
        ConnectErrorPage {
            message: connectBlocAdapter.message
        }
    }
    Component {
        id: noSettings
        NoSettingsPage {
            deviceKey: page.deviceKey
            deviceKind: connectBlocAdapter.deviceKind
        }
    }
    Component {
        id: sensorSettings
        SensorDeviceSettingsPage {
            device: connectBlocAdapter.device
            connectBloc: connectBlocAdapter
        }
    }
    Component {
        id: hostSettings
        Loader {
            Component.onCompleted: setSource(page.hostSettingsPage, {
                "deviceKey": page.deviceKey,
                "device": connectBlocAdapter.device,
                "lastDevices": connectBlocAdapter.lastDevices,
                "connectBloc": connectBlocAdapter
            })
        }
    }
}
