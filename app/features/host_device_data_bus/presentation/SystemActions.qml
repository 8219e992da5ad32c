import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvane.Common

// The gateway's system actions: clear every bound sensor, reboot. Each asks first.
SettingsCard {
    id: actions
    objectName: "systemActionsCard"

    signal clearConfirmed()
    signal rebootConfirmed()

    iconName: "admin_panel_settings"
    title: L10n.current.text("System Actions", "Системные действия")
    content: Component {
        RowLayout {
            spacing: Theme.spacing.md
            Button {
                objectName: "clearDevicesButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                icon.name: "delete"
                text: L10n.current.text("Clear All Devices", "Очистить привязанные устройства")
                onClicked: clearDialog.open()
            }
            Button {
                objectName: "rebootButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                icon.name: "refresh"
                text: L10n.current.text("Reboot Device", "Перезагрузить устройство")
                onClicked: rebootDialog.open()
            }
        }
    }

    ConfirmationDialog {
        id: clearDialog
        objectName: "clearDevicesDialog"
        title: L10n.current.text("Clear All Devices?", "Очистить все устройства?")
        body: L10n.current.text("Are you sure you want to clear all devices? This action cannot be undone.",
                                "Это действие удалит все привязанные устройства из памяти устройства. Вы уверены?")
        confirmText: L10n.current.text("Clear", "Очистить")
        confirmObjectName: "confirmClearButton"
        confirmFillColor: Theme.colors.error
        confirmTextColor: Theme.colors.onError
        onConfirmed: actions.clearConfirmed()
    }

    ConfirmationDialog {
        id: rebootDialog
        objectName: "rebootDialog"
        title: L10n.current.text("Reboot Device?", "Перезагрузить устройство?")
        body: L10n.current.text("This will restart the device. Any unsaved changes will be lost.",
                                "Это действие перезагрузит устройство. Все изменения будут потеряны.")
        confirmText: L10n.current.text("Reboot", "Перезагрузить")
        confirmObjectName: "confirmRebootButton"
        // the tertiary colours
        confirmFillColor: Theme.colors.success
        confirmTextColor: Theme.colors.onSuccess
        onConfirmed: actions.rebootConfirmed()
    }
}
