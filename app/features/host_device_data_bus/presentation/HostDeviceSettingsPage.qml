import QtQuick
import QtQuick.Controls
import Korvane.Providers

// The settings of a connected host gateway: its bound sensors, its field-bus settings, the
// system actions and the firmware update. Shown by the connect page in its own place; the
// gateway's services ("deviceDetails": data source, repository, state machine) live as long as
// this page.
Page {
    id: page
    objectName: "hostDeviceSettingsPage"

    // the gateway's MAC text
    property string deviceKey
    // the gateway (a Device value)
    property var device
    // the devices the scanner saw last (Device values); the candidates for binding come from them
    property var lastDevices: []
    // the connect page's state machine (ConnectBlocAdapter); leaving the page disconnects through it
    property QtObject connectBloc
    // the pause between the Save action and the write (ms)
    property int saveDelay: 500

    ModuleDependencyProvider {
        anchors.fill: parent
        module: "deviceDetails"
        arguments: [page.deviceKey]
        child: Component {
            HostDeviceSettingsContent {
                deviceKey: page.deviceKey
                device: page.device
                lastDevices: page.lastDevices
                connectBloc: page.connectBloc
                saveDelay: page.saveDelay
            }
        }
    }
}
