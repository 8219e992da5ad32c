import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvane.Common

// The bound sensors on the settings page: the heading, the count line, the first few as rows
// (or the empty text), the button to the rest and the button that opens the selection dialog.
ColumnLayout {
    id: preview

    // the bound sensors' MAC texts, in binding order
    property var devices: []
    property int previewCount: 3
    readonly property int moreCount: Math.max(0, devices.length - previewCount)

    signal manageRequested()

    spacing: Theme.spacing.sm

    // "Show 1 more device" / "Show k more devices" and the Russian one, two and other forms
    function moreText(k) {
        if (k === 0)
            return L10n.current.text("No more devices", "Больше нет устройств")
        if (k === 1)
            return L10n.current.text("Show 1 more device", "Показать еще 1 устройство")
        return L10n.current.text("Show " + k + " more devices",
                                 k === 2 ? "Показать еще 2 устройства" : "Показать еще " + k + " устройств")
    }

    AppText {
        objectName: "boundedDevicesHeading"
        textStyle: Theme.textTheme.titleSmall
        text: L10n.current.text("Bounded Devices", "Привязанные Устройства")
    }
    AppText {
        objectName: "boundedDevicesCount"
        textStyle: Theme.textTheme.bodyMedium
        color: Theme.colors.onSurfaceVariant
        text: L10n.current.hostSettingsConnectedDevicesCount(preview.devices.length)
    }

    Text {
        objectName: "noBoundedDevices"
        visible: preview.devices.length === 0
        Layout.fillWidth: true
        font.family: Theme.textTheme.bodyMedium.font.family
        font.pixelSize: Theme.textTheme.bodyMedium.font.pixelSize
        font.italic: true
        color: Theme.colors.onSurfaceVariant
        text: L10n.current.text("No devices connected", "Нет подключенных устройств")
    }

    Repeater {
        model: preview.devices.slice(0, preview.previewCount)
        delegate: Rectangle {
            id: deviceRow
            required property string modelData
            objectName: "boundedDeviceRow"
            Layout.fillWidth: true
            implicitHeight: rowContent.implicitHeight + 2 * Theme.spacing.sm
            radius: Theme.borders.smallRadius
            color: Theme.colors.secondaryContainer
            RowLayout {
                id: rowContent
                anchors.fill: parent
                anchors.leftMargin: Theme.spacing.md
                anchors.rightMargin: Theme.spacing.md
                spacing: Theme.spacing.sm
                AppIcon {
                    name: "memory"
                    size: Theme.icons.md
                    color: Theme.colors.onSecondaryContainer
                }
                Text {
                    Layout.fillWidth: true
                    font.family: "monospace"
                    font.pixelSize: Theme.textTheme.bodyMedium.font.pixelSize
                    color: Theme.colors.onSecondaryContainer
                    text: deviceRow.modelData
                }
            }
        }
    }

    Button {
        objectName: "showMoreButton"
        visible: preview.moreCount > 0
        flat: true
        text: preview.moreText(preview.moreCount)
        onClicked: preview.manageRequested()
    }

    Button {
        objectName: "manageDevicesButton"
        Layout.fillWidth: true
        icon.name: "edit"
        text: L10n.current.text("Manage Devices", "Управление Устройствами")
        onClicked: preview.manageRequested()
    }
}
