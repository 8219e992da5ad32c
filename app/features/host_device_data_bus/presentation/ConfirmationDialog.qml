import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvane.Common

// A question with "Cancel" and a confirming action in the given colours.
Dialog {
    id: dialog

    property string body
    property string confirmText
    property string confirmObjectName: "confirmButton"
    property color confirmFillColor: Theme.colors.primary
    property color confirmTextColor: Theme.colors.onPrimary

    signal confirmed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(480, parent ? parent.width * 0.9 : 480)

    contentItem: AppText {
        objectName: "dialogBody"
        textStyle: Theme.textTheme.bodyMedium
        wrapMode: Text.Wrap
        text: dialog.body
    }

    footer: RowLayout {
        spacing: Theme.spacing.sm
        Item {
            Layout.fillWidth: true
        }
        Button {
            objectName: "cancelButton"
            flat: true
            Layout.bottomMargin: Theme.spacing.lg
            text: L10n.current.text("Cancel", "Отмена")
            onClicked: dialog.close()
        }
        DialogActionButton {
            objectName: dialog.confirmObjectName
            Layout.rightMargin: Theme.spacing.xl
            Layout.bottomMargin: Theme.spacing.lg
            text: dialog.confirmText
            fillColor: dialog.confirmFillColor
            textColor: dialog.confirmTextColor
            onClicked: {
                dialog.close()
                dialog.confirmed()
            }
        }
    }
}
