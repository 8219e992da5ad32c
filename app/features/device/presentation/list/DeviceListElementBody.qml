import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvane.Native
import Korvane

// The card's readings: the sensor groups (physical, system, iBeacon) and the device settings button.
Rectangle {
    id: body

    property string deviceKey
    // [{title, rows: [{icon, label, value, valueColorRole, copyLabel}]}]
    property var sensorGroups: []

    objectName: "deviceBody"
    color: Theme.colors.secondaryContainer
    radius: 12
    implicitHeight: column.implicitHeight + 20

    function colorOf(role) {
        if (role === "error")
            return Theme.colors.error
        if (role === "warning")
            return Theme.colors.warning
        return Theme.colors.onSurface
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 10
        spacing: 8

        Repeater {
            model: body.sensorGroups
            ColumnLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 6
                AppText {
                    objectName: "sensorGroupTitle"
                    text: modelData.title
                    textStyle: Theme.textTheme.titleMedium
                }
                GlassCard {
                    Layout.fillWidth: true
                    implicitHeight: rows.implicitHeight + 2 * padding
                    radius: 16
                    padding: 10
                    ColumnLayout {
                        id: rows
                        width: parent.width
                        spacing: 4
                        Repeater {
                            model: modelData.rows
                            DevicesListInfoRow {
                                required property var modelData
                                objectName: "sensorRow"
                                Layout.fillWidth: true
                                iconName: modelData.icon
                                label: modelData.label
                                value: modelData.value
                                valueColor: body.colorOf(modelData.valueColorRole)
                                copyLabel: modelData.copyLabel
                            }
                        }
                    }
                }
            }
        }

        Button {
            objectName: "deviceSettingsButton"
            Layout.fillWidth: true
            highlighted: true
            icon.name: "settings"
            text: L10n.isRussian ? "Настройки устройства" : "Device settigns"
            onClicked: Router.go(Router.locationWith("/deviceSetting", {id: body.deviceKey}))
        }
    }
}
