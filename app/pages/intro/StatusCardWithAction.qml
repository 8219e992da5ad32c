import QtQuick
import QtQuick.Controls
import Korvane.Common

// A status line of the intro: a check circle (ok) or an error icon and the title; when not ok,
// an outlined button below that runs the action (shown disabled when `actionDisabled`).
Column {
    id: card

    property bool ok: false
    property bool actionDisabled: false
    property var action: function () {}
    property string title
    property string actionLabel

    spacing: Theme.spacing.md

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: Theme.spacing.sm
        AppIcon {
            objectName: card.ok ? "statusOkIcon" : "statusErrorIcon"
            anchors.verticalCenter: parent.verticalCenter
            name: card.ok ? "check_circle" : "error"
            size: 24
            color: card.ok ? Theme.colors.success : Theme.colors.error
        }
        AppText {
            objectName: "statusTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 520)
            wrapMode: Text.Wrap
            textStyle: Theme.textTheme.titleSmall
            text: card.title
        }
    }
    Button {
        objectName: "statusActionButton"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: !card.ok
        enabled: !card.actionDisabled
        flat: true
        text: card.actionLabel
        onClicked: card.action.call(card)
    }
}
