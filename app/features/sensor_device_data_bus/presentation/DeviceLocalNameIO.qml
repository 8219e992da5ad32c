import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvane.Common

// The device's local display name: saved as typed (blanks too); an empty name removes it.
RowLayout {
    id: io

    property string deviceKey
    // the stored name, or null when the device has none
    property var localName: null

    // after a save: the new name, or null when it was removed
    signal saved(var name)

    spacing: Theme.spacing.md

    function save() {
        const name = field.text
        const names = AppBlocs.deviceUserDataBloc
        if (names)
            names.update(io.deviceKey, name)
        else
            console.warn("No device names store: the name of " + io.deviceKey + " is not saved")
        io.saved(name === "" ? null : name)
        SnackBarMessenger.show(name === "" ? L10n.current.text("Device name removed", "Имя устройства удалено")
                                           : L10n.current.text("Device name changed to: ", "Имя устройства изменено на: ") + name)
    }

    TextField {
        id: field
        objectName: "nameField"
        Layout.fillWidth: true
        text: io.localName !== null && io.localName !== undefined ? io.localName : ""
        placeholderText: L10n.current.text("Enter device name", "Введите имя устройства")
        onAccepted: io.save()
    }
    Button {
        objectName: "saveNameButton"
        highlighted: true
        text: L10n.current.text("Save", "Сохранить")
        onClicked: io.save()
    }
}
