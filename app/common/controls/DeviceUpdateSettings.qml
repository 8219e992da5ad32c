import QtQuick
import QtQuick.Controls
import Korvane.Common
import Korvane.Connect

// The firmware update card of a settings page: what the device runs now and the button to the
// update page, which receives the device itself.
SettingsCard {
    id: settings

    // the device (a Device value, as the connect page gives it)
    property var device

    readonly property DeviceInfo info: DeviceInfo {
        device: settings.device
    }

    // "HW: 3 • SW: 12"; without either, the invitation to check for updates
    function versionText() {
        let text = ""
        if (info.hw !== undefined)
            text += "HW: " + info.hw + " "
        if (info.sw !== undefined)
            text += "• SW: " + info.sw
        return text !== "" ? text : L10n.current.text("Check for device firmware updates", "Проверить обновления прошивки")
    }

    objectName: "deviceUpdateSettings"
    iconName: "system_update"
    title: L10n.current.text("Software Update", "Обновление ПО")
    description: versionText()
    trailing: Component {
        Button {
            objectName: "updateButton"
            icon.name: "system_update"
            text: L10n.current.text("Update", "Обновить")
            onClicked: Router.go(Router.locationWith("/deviceSetting/dfu", {"id": settings.info.deviceKey}), settings.device)
        }
    }
}
