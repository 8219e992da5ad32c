import QtQuick
import QtQuick.Controls
import Korvane.Common

// A connected device that has no settings page here: why (of no known kind, or gone from the
// device list), and the way back, which releases the link.
Page {
    id: page
    objectName: "noSettingsPage"

    property string deviceKey
    // the device's kind as the device list knows it: "unknown", or empty when it is not listed
    property string deviceKind

    header: AppBar {
        title: page.deviceKey
        onBackClicked: Router.pop()
    }

    FailureReasonView {
        anchors.fill: parent
        anchors.margins: Theme.spacing.lg
        centred: true
        title: L10n.current.text("No settings for this device", "Для этого устройства нет настроек")
        message: page.deviceKind === ""
                 ? L10n.current.text("The device %1 is connected, but it is no longer in the device list, so its kind is not known. Go back and open it again once the list shows it.",
                                     "Устройство %1 подключено, но его больше нет в списке устройств, поэтому его тип неизвестен. Вернитесь и откройте его снова, когда оно появится в списке.").arg(page.deviceKey)
                 : L10n.current.text("The device %1 is connected, but it is neither a sensor nor a gateway, so there is nothing to set here. Going back releases the link.",
                                     "Устройство %1 подключено, но это не датчик и не шлюз, поэтому здесь нечего настраивать. При возврате соединение будет разорвано.").arg(page.deviceKey)
        actionObjectName: "noSettingsBackButton"
        actionText: L10n.current.text("Back", "Назад")
        onActionClicked: Router.pop()
    }
}
