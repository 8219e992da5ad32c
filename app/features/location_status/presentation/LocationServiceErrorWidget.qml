import QtQuick
import QtQuick.Controls
import Korvane.Common

// "Location service is disabled" panel with the way to the system's location settings.
Item {
    id: panel
    objectName: "locationServiceErrorWidget"

    // run by "Open settings"
    property var action: function () {}

    Column {
        anchors.centerIn: parent
        spacing: Theme.spacing.md

        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "satellite_alt"
            size: Theme.icons.xl
            color: Theme.colors.error
        }
        AppText {
            anchors.horizontalCenter: parent.horizontalCenter
            textStyle: Theme.textTheme.titleMedium
            text: L10n.current.text("Location service is disabled", "Определения местоположение отключено")
        }
        OutlinedButton {
            objectName: "openLocationSettingsButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: L10n.current.text("Open settings", "Настройки")
            onClicked: panel.action.call(panel)
        }
    }
}
