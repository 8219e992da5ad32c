import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvane.Common

// The dialog in which the bound sensors are chosen and ordered. Every move is reported at once
// (the page keeps it in its working state); "Save" keeps the moves (`kept`), "Cancel", Escape or
// a click outside leave it unset, and the page then puts back the list the dialog opened with.
// The changes reach the gateway only through the page's Save.
Dialog {
    id: dialog
    objectName: "deviceSelectionDialog"

    // the candidates (Device values) and the bound list the dialog starts from (MAC texts)
    property var devices: []
    property var selected: []
    // the user's local names (key text -> name)
    property var localNames: ({})
    // the side of the square content, by the window's width
    readonly property real side: Theme.getPopUpWidthScale(parent ? parent.width : 0)

    // set by "Save": the moves made in the dialog stay
    property bool kept: false

    signal selectionChanged(var macs)

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    padding: 12
    topPadding: 12

    contentItem: DeviceSelectionWidget {
        implicitWidth: dialog.side
        implicitHeight: Math.min(dialog.side, (dialog.parent ? dialog.parent.height : dialog.side) - 140)
        devices: dialog.devices
        selected: dialog.selected
        localNames: dialog.localNames
        onSelectionChanged: macs => dialog.selectionChanged(macs)
    }

    footer: RowLayout {
        spacing: Theme.spacing.sm
        Item {
            Layout.fillWidth: true
        }
        Button {
            objectName: "selectionCancelButton"
            flat: true
            Layout.bottomMargin: Theme.spacing.md
            text: L10n.current.text("Cancel", "Отмена")
            onClicked: dialog.close()
        }
        DialogActionButton {
            objectName: "selectionSaveButton"
            Layout.rightMargin: Theme.spacing.md
            Layout.bottomMargin: Theme.spacing.md
            text: L10n.current.text("Save", "Сохранить")
            onClicked: {
                dialog.kept = true
                dialog.close()
            }
        }
    }
}
