import QtQuick
import QtQuick.Controls
import Korvane.Common

// The card's readings: the sensor groups (physical, system, iBeacon), the live charts of the last
// minutes, the raw view of the last packets and the device settings button.
Rectangle {
    id: body

    property string deviceKey
    // the card's time stamp (microseconds since the epoch)
    property double timeStamp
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

    // Positioners, not layouts: the groups are rebuilt with every new reading, and a layout that
    // is being rearranged while its repeated children are replaced can read a child already gone.
    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 10
        spacing: 8

        Repeater {
            model: body.sensorGroups
            Column {
                id: group
                required property var modelData
                width: column.width
                spacing: 6
                AppText {
                    objectName: "sensorGroupTitle"
                    text: group.modelData.title
                    textStyle: Theme.textTheme.titleMedium
                }
                GlassCard {
                    width: parent.width
                    implicitHeight: rows.implicitHeight + 2 * padding
                    radius: 16
                    padding: 10
                    Column {
                        id: rows
                        width: parent.width
                        spacing: 4
                        Repeater {
                            model: group.modelData.rows
                            DevicesListInfoRow {
                                required property var modelData
                                objectName: "sensorRow"
                                width: rows.width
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

        HistoryPanel {
            width: column.width
            deviceKey: body.deviceKey
        }

        RawAdvertisementPanel {
            width: column.width
            deviceKey: body.deviceKey
            timeStamp: body.timeStamp
        }

        Button {
            objectName: "deviceSettingsButton"
            width: column.width
            highlighted: true
            icon.name: "settings"
            text: L10n.current.text("Device settigns", "Настройки устройства")
            onClicked: Router.go(Router.locationWith("/deviceSetting", {id: body.deviceKey}))
        }
    }
}
