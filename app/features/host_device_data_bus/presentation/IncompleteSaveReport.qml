import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvane.Common

// At the top of the form read back after a save the gateway did not fully take: that the save
// is incomplete, why it stopped (when a request failed), and how what the gateway now holds (the
// form below) differs from what was asked.
Rectangle {
    id: report
    objectName: "incompleteSaveReport"

    // the failure's message, empty when every request was answered
    property string failure
    // HostDeviceDataBusBlocAdapter.saveDifferences
    property var differences: []

    // the form's mode names
    function modeLabel(mode) {
        return mode === "modbus" ? "ModBus" : "LLC"
    }

    function differenceLine(entry) {
        switch (entry.field) {
        case "mode":
            return L10n.current.text("Mode: asked %1, the gateway holds %2", "Метод: запрошен %1, в шлюзе %2")
                .arg(modeLabel(entry.asked)).arg(modeLabel(entry.held))
        case "baudRate":
            return L10n.current.text("Baud rate: asked %1, the gateway holds %2", "Скорость передачи: запрошено %1, в шлюзе %2")
                .arg(entry.asked).arg(entry.held)
        case "slaveId":
            return L10n.current.text("Slave id: asked %1, the gateway holds %2", "Адрес устройства: запрошен %1, в шлюзе %2")
                .arg(entry.asked).arg(entry.held)
        case "notBound": {
            let line = L10n.current.text("Not bound: %1", "Не привязаны: %1").arg(entry.macs.join(", "))
            if (entry.slotsFull)
                line += L10n.current.text(" (the gateway kept %1 sensors: it has no free slot for more)",
                                          " (шлюз сохранил %1 устройств: свободных мест больше нет)").arg(entry.held)
            return line
        }
        case "notAsked":
            return L10n.current.text("Still bound, not asked for: %1", "Привязаны, хотя не запрошены: %1").arg(entry.macs.join(", "))
        case "order":
            return L10n.current.text("Bound in another order: %1", "Привязаны в другом порядке: %1").arg(entry.held.join(", "))
        }
        return ""
    }

    implicitHeight: content.implicitHeight + 2 * Theme.spacing.md
    radius: Theme.borders.radius
    color: Theme.colors.errorContainer

    ColumnLayout {
        id: content
        x: Theme.spacing.md
        y: Theme.spacing.md
        width: report.width - 2 * Theme.spacing.md
        spacing: Theme.spacing.xs

        AppText {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            textStyle: Theme.textTheme.titleMedium
            color: Theme.colors.onErrorContainer
            text: L10n.current.text("Settings were not saved", "Настройки не сохранены")
        }
        AppText {
            objectName: "incompleteSaveFailure"
            Layout.fillWidth: true
            visible: report.failure !== ""
            wrapMode: Text.Wrap
            color: Theme.colors.onErrorContainer
            text: L10n.current.text("The save stopped: %1", "Сохранение прервано: %1").arg(report.failure)
        }
        AppText {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: Theme.colors.onErrorContainer
            text: L10n.current.text("Below is what the gateway holds now.", "Ниже показано, что сейчас хранит шлюз.")
        }
        Repeater {
            model: report.differences
            AppText {
                objectName: "incompleteSaveDifference"
                required property var modelData
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                color: Theme.colors.onErrorContainer
                text: "• " + report.differenceLine(modelData)
            }
        }
    }
}
