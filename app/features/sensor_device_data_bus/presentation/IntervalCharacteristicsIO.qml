import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvane.Common

// The reporting interval field: starts with the device's interval, checks the entry when
// "Apply" is pressed and hands a valid value to `applied`. Nothing is confirmed here: the page
// confirms what the device holds once it has answered the write.
ColumnLayout {
    id: io

    // the interval the device reported, in seconds
    property int interval
    // false while the state machine holds no interval: the field gives way to a notice
    property bool loaded: true
    // the message of the last failed check, empty when the entry passed
    property string validationMessage: ""

    // a whole number, possibly beyond the range of int (the device keeps its low eight bits)
    signal applied(real value)

    spacing: Theme.spacing.xs

    // The message for an entry, empty when it is valid: empty first, then too large, then not a number.
    function validate(text) {
        if (text === "")
            return L10n.current.text("Value cannot be empty", "Значение не может быть пустым")
        // a whole number a 64-bit integer can hold (larger ones are not numbers to the device)
        const integer = /^\s*[+-]?\d+\s*$/.test(text) && Math.abs(Number(text.trim())) < 9.2e18
        if (integer && Number(text.trim()) > 255)
            return L10n.current.text("Max 255 seconds", "Не более 255 секунд")
        if (!integer)
            return L10n.current.text("Must be a number", "Должно быть число")
        return ""
    }

    function apply() {
        validationMessage = validate(field.text)
        if (validationMessage !== "")
            return
        io.applied(Number(field.text.trim()))
    }

    AppText {
        objectName: "intervalNotLoaded"
        visible: !io.loaded
        textStyle: Theme.textTheme.bodyMedium
        color: Theme.colors.error
        text: L10n.current.text("Error loading interval settings", "Ошибка загрузки настроек интервала")
    }
    RowLayout {
        visible: io.loaded
        Layout.fillWidth: true
        spacing: Theme.spacing.md

        TextField {
            id: field
            objectName: "intervalField"
            Layout.fillWidth: true
            text: String(io.interval)
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            placeholderText: L10n.current.text("Enter interval (seconds)", "Введите интервал (сек)")
            rightPadding: suffix.implicitWidth + 24
            onAccepted: io.apply()

            AppText {
                id: suffix
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                textStyle: Theme.textTheme.bodyLarge
                color: Theme.colors.onSurfaceVariant
                text: L10n.current.text("sec", "сек")
            }
        }
        Button {
            objectName: "applyIntervalButton"
            highlighted: true
            text: L10n.current.text("Apply", "Применить")
            onClicked: io.apply()
        }
    }
    AppText {
        objectName: "intervalValidationMessage"
        visible: io.loaded && io.validationMessage !== ""
        textStyle: Theme.textTheme.bodySmall
        color: Theme.colors.error
        text: io.validationMessage
    }
}
