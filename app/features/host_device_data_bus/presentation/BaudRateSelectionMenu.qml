import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvane.Native
import Korvane

// The baud-rate drop-down: the five offered rates, and a rate the gateway reports outside them
// as an extra entry in its place by value (so it is shown, not lost). Every choice is
// reported, also of the value already selected.
ColumnLayout {
    id: menu
    objectName: "baudRateSelectionMenu"

    property int baudRate
    signal baudRateChosen(int rate)

    readonly property var offered: [9600, 19200, 38400, 57600, 115200]
    // taken once, so that the list stays put while the user chooses
    property var rates: []

    Component.onCompleted: {
        const list = offered.slice()
        if (baudRate > 0 && list.indexOf(baudRate) < 0) {
            list.push(baudRate)
            list.sort((a, b) => a - b)
        }
        rates = list
    }

    spacing: Theme.spacing.xxs

    AppText {
        textStyle: Theme.textTheme.labelMedium
        color: Theme.colors.onSurfaceVariant
        text: L10n.isRussian ? "Скорость передачи" : "Baud Rate"
    }
    ComboBox {
        objectName: "baudRateComboBox"
        Layout.fillWidth: true
        model: menu.rates.map(rate => String(rate))
        currentIndex: menu.rates.indexOf(menu.baudRate)
        onActivated: index => menu.baudRateChosen(menu.rates[index])
    }
}
