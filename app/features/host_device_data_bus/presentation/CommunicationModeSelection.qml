import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvane.Common

// The field-bus protocol drop-down: "LLC" or "ModBus". Every choice is reported, also of the
// value already selected.
ColumnLayout {
    id: selection
    objectName: "communicationModeSelection"

    // "lls" or "modbus"
    property string mode
    signal modeChosen(string mode)

    readonly property var modes: [{ "text": "LLC", "value": "lls" }, { "text": "ModBus", "value": "modbus" }]

    spacing: Theme.spacing.xxs

    AppText {
        textStyle: Theme.textTheme.labelMedium
        color: Theme.colors.onSurfaceVariant
        text: L10n.current.text("Type", "Метод")
    }
    ComboBox {
        objectName: "modeComboBox"
        Layout.fillWidth: true
        model: selection.modes
        textRole: "text"
        valueRole: "value"
        currentIndex: selection.modes.findIndex(m => m.value === selection.mode)
        onActivated: index => selection.modeChosen(selection.modes[index].value)
    }
}
