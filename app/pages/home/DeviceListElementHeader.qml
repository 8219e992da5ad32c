import QtQuick
import QtQuick.Layouts
import Korvane.Common
import Korvane.Pages

// The card's head: the device name (or "Unknown"), the local name and MAC rows, the reading chips
// and, when the MAC is known, its QR code. A tap on the MAC row or the QR code raises `tapped`
// like a tap anywhere else on the head (a long press on them copies or shares instead).
ColumnLayout {
    id: header

    property string deviceName
    property string localName
    property string mac
    property var temp
    property var rssi
    property var power
    property double timeStamp: 0

    signal tapped()

    spacing: 8

    AppText {
        objectName: "deviceTitle"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        textStyle: Theme.textTheme.titleMedium
        text: header.deviceName !== "" ? header.deviceName : L10n.current.text("Unknown", "Неизвестное устройство")
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 10

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 4

            DevicesListInfoRow {
                objectName: "localNameRow"
                Layout.fillWidth: true
                visible: header.localName !== ""
                iconName: "label_outline"
                label: L10n.current.text("Local Name", "Локальное имя")
                value: header.localName
            }
            DevicesListInfoRow {
                objectName: "macRow"
                Layout.fillWidth: true
                visible: header.mac !== ""
                iconName: "nfc"
                label: L10n.current.text("MAC Adress", "MAC адрес")
                value: header.mac
                copyLabel: label
                onTapped: header.tapped()
            }
            Flow {
                Layout.fillWidth: true
                spacing: 6
                SensorChip {
                    visible: header.temp !== undefined
                    iconName: "thermostat"
                    text: visible ? DeviceCardFormat.temperatureText(header.temp) : ""
                    tint: visible ? DeviceCardFormat.temperatureColor(header.temp) : Theme.fixedColors.transparent
                }
                SensorChip {
                    visible: header.rssi !== undefined
                    iconName: "signal_cellular_alt"
                    text: visible ? DeviceCardFormat.rssiText(header.rssi) : ""
                    tint: visible ? DeviceCardFormat.rssiColor(header.rssi) : Theme.fixedColors.transparent
                }
                SensorChip {
                    visible: header.power !== undefined
                    iconName: "battery_full"
                    text: visible ? DeviceCardFormat.batteryText(header.power) : ""
                    tint: visible ? DeviceCardFormat.batteryColor(header.power) : Theme.fixedColors.transparent
                }
                TimeSinceChip {
                    timeStamp: header.timeStamp
                }
            }
        }
        MacQr {
            Layout.alignment: Qt.AlignTop
            visible: header.mac !== ""
            mac: header.mac
            onTapped: header.tapped()
        }
    }
}
