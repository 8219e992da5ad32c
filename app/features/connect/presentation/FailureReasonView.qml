import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvane.Common

// Why something failed, stretched to the width: an icon in the error colour, a title, the label
// "Причина:", the reason text (selectable, monospace, scrolling in the remaining height), a button
// that copies the reason and a second button given by the page.
ColumnLayout {
    id: view

    property string iconName: "error"
    property real iconSize: Theme.icons.xl
    property string title
    // the failure's text; shown trimmed, or `defaultReason` when nothing is left
    property string message
    property string defaultReason
    readonly property string reason: message.trim() !== "" ? message.trim() : defaultReason
    // a flexible space above the icon (the icon then sits lower on the page)
    property bool centred: false
    property string actionText
    property string actionIcon
    property string actionObjectName: "actionButton"

    signal actionClicked()

    spacing: Theme.spacing.md

    // Puts the reason on the clipboard and confirms it (the shell's snack bar shows it for 4 s).
    function copyReason() {
        clipboardText.text = view.reason
        clipboardText.selectAll()
        clipboardText.copy()
        clipboardText.deselect()
        if (view.visible)
            SnackBarMessenger.show("Текст ошибки скопирован")
    }

    // the text handed to the clipboard
    TextEdit {
        id: clipboardText
        visible: false
    }

    Item {
        visible: view.centred
        Layout.fillHeight: true
    }
    AppIcon {
        objectName: "failureIcon"
        Layout.alignment: Qt.AlignHCenter
        name: view.iconName
        size: view.iconSize
        color: Theme.colors.error
    }
    AppText {
        objectName: "failureTitle"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textStyle: Theme.textTheme.titleLarge
        text: view.title
    }
    AppText {
        Layout.fillWidth: true
        textStyle: Theme.textTheme.titleSmall
        text: "Причина:"
    }
    Flickable {
        id: reasonArea
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumHeight: 48
        contentWidth: width
        contentHeight: reasonText.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        TextEdit {
            id: reasonText
            objectName: "reasonText"
            width: reasonArea.width
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            horizontalAlignment: view.centred ? TextEdit.AlignHCenter : TextEdit.AlignLeft
            text: view.reason
            font.family: "monospace"
            font.pixelSize: Theme.textTheme.bodyMedium.font.pixelSize
            color: Theme.colors.onSurface
            opacity: 0.85
            selectionColor: Theme.colors.primary
            selectedTextColor: Theme.colors.onPrimary
        }
    }
    Button {
        objectName: "copyErrorButton"
        Layout.fillWidth: true
        icon.name: "content_copy"
        text: "Копировать ошибку"
        onClicked: view.copyReason()
    }
    Button {
        objectName: view.actionObjectName
        Layout.fillWidth: true
        highlighted: true
        icon.name: view.actionIcon
        text: view.actionText
        onClicked: view.actionClicked()
    }
}
