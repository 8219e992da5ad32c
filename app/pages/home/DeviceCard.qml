import QtQuick
import QtQuick.Layouts
import Korvane.Common
import Korvane.Pages

// One device of the list, in the form of its stage's card size: 0 extra small and 1 small give
// the compact card, 2 medium the expandable card, 3 large the full card. Made as a delegate of
// DeviceListModel; the expansion state lives in the model.
GlassCard {
    id: card

    required property int index
    required property string deviceKey
    required property string deviceName
    required property string localName
    required property string mac
    required property var temp
    required property var rssi
    required property var power
    required property double timeStamp
    required property var sensorGroups
    required property bool expanded
    // DeviceCardSize: 0 extraSmall, 1 small, 2 medium, 3 large
    property int size: 2
    property DeviceListModel listModel: null

    readonly property bool compact: size < 2

    objectName: "deviceCard"
    radius: compact ? 8 : 16
    padding: compact ? 6 : 12
    implicitHeight: form.implicitHeight + 2 * padding

    Loader {
        id: form
        width: parent.width
        sourceComponent: card.compact ? compactCard : (card.size === 2 ? expandableCard : fullCard)
    }

    Component {
        id: compactCard
        ColumnLayout {
            spacing: 2
            DeviceName {
                objectName: "compactName"
                Layout.fillWidth: true
                visible: card.localName !== "" || card.mac !== ""
                compact: true
                localName: card.localName
                mac: card.mac
            }
            RowLayout {
                objectName: "compactReadings"
                Layout.fillWidth: true
                spacing: 4
                SensorChip {
                    visible: card.temp !== undefined
                    compact: true
                    iconName: "thermostat"
                    text: visible ? DeviceCardFormat.temperatureText(card.temp) : ""
                    tint: visible ? DeviceCardFormat.temperatureColor(card.temp) : Theme.fixedColors.transparent
                }
                Item { Layout.fillWidth: true }
                SensorChip {
                    visible: card.rssi !== undefined
                    compact: true
                    iconName: "signal_cellular_alt"
                    text: visible ? DeviceCardFormat.rssiText(card.rssi) : ""
                    tint: visible ? DeviceCardFormat.rssiColor(card.rssi) : Theme.fixedColors.transparent
                }
            }
        }
    }

    Component {
        id: headerPart
        DeviceListElementHeader {
            deviceName: card.deviceName
            localName: card.localName
            mac: card.mac
            temp: card.temp
            rssi: card.rssi
            power: card.power
            timeStamp: card.timeStamp
        }
    }

    Component {
        id: bodyPart
        DeviceListElementBody {
            deviceKey: card.deviceKey
            timeStamp: card.timeStamp
            sensorGroups: card.sensorGroups
        }
    }

    Component {
        id: fullCard
        ColumnLayout {
            spacing: 10
            Loader { Layout.fillWidth: true; sourceComponent: headerPart }
            Loader { Layout.fillWidth: true; sourceComponent: bodyPart }
        }
    }

    Component {
        id: expandableCard
        ColumnLayout {
            spacing: 6
            Item {
                objectName: "expandableHeader"
                Layout.fillWidth: true
                implicitHeight: headerLoader.implicitHeight
                Rectangle {
                    anchors.fill: parent
                    radius: Theme.borders.radius
                    color: Theme.colors.onSurface
                    opacity: headerTap.pressed ? 0.06 : 0
                }
                MouseArea {
                    id: headerTap
                    anchors.fill: parent
                    onClicked: card.toggle()
                }
                Loader {
                    id: headerLoader
                    width: parent.width
                    sourceComponent: headerPart
                }
                Connections {
                    target: headerLoader.item
                    function onTapped() { card.toggle() }
                }
            }
            Item {
                id: bodyHolder
                objectName: "expandableBody"
                Layout.fillWidth: true
                clip: true
                opacity: card.expanded ? 1 : 0
                implicitHeight: card.expanded ? bodyLoader.implicitHeight : 0
                visible: implicitHeight > 0
                Behavior on implicitHeight { NumberAnimation { duration: 300; easing.type: Easing.InOutCubic } }
                Behavior on opacity { NumberAnimation { duration: 300 * (card.expanded ? 0.8 : 0.2) } }
                Loader {
                    id: bodyLoader
                    width: parent.width
                    active: card.expanded || bodyHolder.implicitHeight > 0
                    sourceComponent: bodyPart
                }
            }
            ExpandToggleFooter {
                Layout.fillWidth: true
                expanded: card.expanded
                onClicked: card.toggle()
            }
        }
    }

    function toggle() {
        if (listModel)
            listModel.toggleExpanded(deviceKey)
    }
}
