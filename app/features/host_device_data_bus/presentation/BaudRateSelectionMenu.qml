import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvane.Common

// The baud-rate drop-down: the five offered rates, and the rate the gateway reported, when it is
// outside them, as an extra entry in its place by value (so it is shown, not lost, and can be
// chosen again). Every choice is reported, also of the value already selected.
ColumnLayout {
    id: menu
    objectName: "baudRateSelectionMenu"

    // the selected rate
    property int baudRate
    // the rate read from the gateway (the entries stay put while the user chooses)
    property int reportedBaudRate
    signal baudRateChosen(int rate)

    readonly property var offered: [9600, 19200, 38400, 57600, 115200]
    readonly property var rates: {
        const list = offered.slice()
        if (reportedBaudRate > 0 && list.indexOf(reportedBaudRate) < 0) {
            list.push(reportedBaudRate)
            list.sort((a, b) => a - b)
        }
        return list
    }

    spacing: Theme.spacing.xxs

    AppText {
        textStyle: Theme.textTheme.labelMedium
        color: Theme.colors.onSurfaceVariant
        text: L10n.current.text("Baud Rate", "Скорость передачи")
    }
    ComboBox {
        objectName: "baudRateComboBox"
        Layout.fillWidth: true
        model: menu.rates.map(rate => String(rate))
        currentIndex: menu.rates.indexOf(menu.baudRate)
        onActivated: index => menu.baudRateChosen(menu.rates[index])
    }
}
