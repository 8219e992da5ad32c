import QtQuick
import QtQuick.Controls
import Korvane.Common
import Korvane.Pages

// The expanded card's raw view: on request, the manufacturer data of the device's last
// advertisement and scan response per company, in hexadecimal, with a button that copies them.
Column {
    id: panel

    property string deviceKey
    // the card's time stamp: the view reads the packets again when it moves
    property double timeStamp
    property bool shown: false

    objectName: "rawPanel"
    spacing: 6

    function packetName(packet) {
        if (packet === "advertisement")
            return L10n.current.text("Advertisement", "Реклама")
        if (packet === "scanResponse")
            return L10n.current.text("Scan response", "Ответ на сканирование")
        return L10n.current.text("Advertising data", "Рекламные данные")
    }

    RawAdvertisement {
        id: raw
        deviceKey: panel.shown ? panel.deviceKey : ""
        revision: panel.shown ? panel.timeStamp : 0
    }

    Item {
        width: panel.width
        implicitHeight: Math.max(title.implicitHeight, buttons.implicitHeight)
        AppText {
            id: title
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.current.text("Raw advertisement", "Рекламные пакеты")
            textStyle: Theme.textTheme.titleMedium
        }
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            ToolButton {
                objectName: "rawCopyButton"
                visible: panel.shown && raw.text !== ""
                icon.name: "content_copy"
                onClicked: {
                    DeviceCardFormat.copyToClipboard(raw.text)
                    SnackBarMessenger.show(L10n.current.text("Raw advertisement copied to the clipboard",
                                                             "Рекламные пакеты скопированы в буфер обмена"))
                }
            }
            ToolButton {
                objectName: "rawToggle"
                icon.name: panel.shown ? "expand_less" : "code"
                text: panel.shown ? L10n.current.text("Hide", "Скрыть") : L10n.current.text("Show", "Показать")
                onClicked: panel.shown = !panel.shown
            }
        }
    }

    Loader {
        width: panel.width
        active: panel.shown
        visible: active
        sourceComponent: GlassCard {
            implicitHeight: lines.implicitHeight + 2 * padding
            radius: 16
            padding: 10
            Column {
                id: lines
                width: parent.width
                spacing: 6
                AppText {
                    visible: raw.rows.length === 0
                    text: L10n.current.text("Nothing received yet", "Пока ничего не принято")
                    textStyle: Theme.textTheme.bodyMedium
                }
                Repeater {
                    model: raw.rows
                    Column {
                        id: line
                        required property var modelData
                        objectName: "rawRow"
                        width: lines.width
                        spacing: 2
                        AppText {
                            text: panel.packetName(line.modelData.packet)
                                  + (line.modelData.company !== "" ? " · " + line.modelData.company : "")
                            textStyle: Theme.textTheme.labelMedium
                            color: Theme.colors.onSurfaceVariant
                        }
                        AppText {
                            objectName: "rawHex"
                            width: parent.width
                            wrapMode: Text.WrapAnywhere
                            text: line.modelData.company !== "" ? line.modelData.hex
                                  : L10n.current.text("no manufacturer data", "нет данных производителя")
                            textStyle: Theme.textTheme.bodyMedium
                        }
                    }
                }
            }
        }
    }
}
