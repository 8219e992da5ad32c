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
    radius: compact ? Theme.borders.smallRadius : Theme.borders.largeRadius
    padding: compact ? 4 : 12
    implicitWidth: form.implicitWidth + 2 * padding
    implicitHeight: form.implicitHeight + 2 * padding

    Loader {
        id: form
        width: parent.width
        // a compact card is as high as its stage's cells, its content centred in it
        height: card.compact ? Math.max(implicitHeight, card.height - 2 * card.padding) : implicitHeight
        sourceComponent: card.compact ? compactCard : (card.size === 2 ? expandableCard : fullCard)
    }

    Component {
        id: compactCard
        // the name block over the readings, centred in a card of its stage's common height
        Item {
            // the MAC and the chips side by side (a local name is cut rather than widen the card)
            implicitWidth: Math.max(compactName.macWidth, compactReadings.naturalWidth)
            implicitHeight: compactColumn.implicitHeight
            Column {
                id: compactColumn
                width: parent.width
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                DeviceName {
                    id: compactName
                    objectName: "compactName"
                    width: parent.width
                    visible: card.localName !== "" || card.mac !== ""
                    compact: true
                    localName: card.localName
                    mac: card.mac
                }
                // the chips spread over the width, the signal under the temperature when the
                // card is too narrow for both side by side
                Item {
                    id: compactReadings
                    objectName: "compactReadings"
                    // the least room between the chips (their sizes are measured whether the
                    // card is shown or not: an off-screen stage measures its cards too)
                    readonly property real spacing: 2
                    readonly property bool withTemp: card.temp !== undefined
                    readonly property bool withRssi: card.rssi !== undefined
                    readonly property real naturalWidth: (withTemp ? tempChip.implicitWidth : 0)
                        + (withTemp && withRssi ? spacing : 0) + (withRssi ? rssiChip.implicitWidth : 0)
                    readonly property bool stacked: withTemp && withRssi && naturalWidth > width
                    width: parent.width
                    implicitHeight: stacked ? tempChip.implicitHeight + 2 + rssiChip.implicitHeight
                                            : Math.max(withTemp ? tempChip.implicitHeight : 0,
                                                       withRssi ? rssiChip.implicitHeight : 0)
                    SensorChip {
                        id: tempChip
                        visible: compactReadings.withTemp
                        compact: true
                        iconName: "thermostat"
                        text: compactReadings.withTemp ? DeviceCardFormat.temperatureText(card.temp) : ""
                        tint: compactReadings.withTemp ? DeviceCardFormat.temperatureColor(card.temp)
                                                       : Theme.fixedColors.transparent
                    }
                    SensorChip {
                        id: rssiChip
                        x: compactReadings.width - width
                        y: compactReadings.stacked ? tempChip.implicitHeight + 2 : 0
                        visible: compactReadings.withRssi
                        compact: true
                        iconName: "signal_cellular_alt"
                        text: compactReadings.withRssi ? DeviceCardFormat.rssiText(card.rssi) : ""
                        tint: compactReadings.withRssi ? DeviceCardFormat.rssiColor(card.rssi)
                                                       : Theme.fixedColors.transparent
                    }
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
