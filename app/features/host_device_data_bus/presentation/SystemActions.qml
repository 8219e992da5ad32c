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

    function tr(english, russian) {
        return L10n.isRussian ? russian : english
    }

    iconName: "admin_panel_settings"
    title: tr("System Actions", "Системные действия")
    content: Component {
        RowLayout {
            spacing: Theme.spacing.md
            Button {
                objectName: "clearDevicesButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                icon.name: "delete"
                text: actions.tr("Clear All Devices", "Очистить привязанные устройства")
                onClicked: clearDialog.open()
            }
            Button {
                objectName: "rebootButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                icon.name: "refresh"
                text: actions.tr("Reboot Device", "Перезагрузить устройство")
                onClicked: rebootDialog.open()
            }
        }
    }

    ConfirmationDialog {
        id: clearDialog
        objectName: "clearDevicesDialog"
        title: actions.tr("Clear All Devices?", "Очистить все устройства?")
        body: actions.tr("Are you sure you want to clear all devices? This action cannot be undone.",
                         "Это действие удалит все привязанные устройства из памяти устройства. Вы уверены?")
        confirmText: actions.tr("Clear", "Очистить")
        confirmObjectName: "confirmClearButton"
        confirmFillColor: Theme.colors.error
        confirmTextColor: Theme.colors.onError
        onConfirmed: actions.clearConfirmed()
    }

    ConfirmationDialog {
        id: rebootDialog
        objectName: "rebootDialog"
        title: actions.tr("Reboot Device?", "Перезагрузить устройство?")
        body: actions.tr("This will restart the device. Any unsaved changes will be lost.",
                         "Это действие перезагрузит устройство. Все изменения будут потеряны.")
        confirmText: actions.tr("Reboot", "Перезагрузить")
        confirmObjectName: "confirmRebootButton"
        // the tertiary colours
        confirmFillColor: Theme.colors.success
        confirmTextColor: Theme.colors.onSuccess
        onConfirmed: actions.rebootConfirmed()
    }
}
