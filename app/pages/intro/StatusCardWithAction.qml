import QtQuick
import QtQuick.Controls
import Korvane.Common

// A status line of the intro: a check circle (ok) or an error icon and the title; when not ok,
// the card's own items (why, and what the user can do) and an outlined button below that runs the
// action (shown disabled when `actionDisabled`).
Column {
    id: card

    property bool ok: false
    property bool actionDisabled: false
    property var action: function () {}
    property string title
    property string actionLabel
    // shown between the title and the button while not ok
    default property alias details: detailItems.data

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
    Column {
        id: detailItems
        anchors.horizontalCenter: parent.horizontalCenter
        // (no gap for nothing to show)
        visible: !card.ok && implicitHeight > 0
        spacing: Theme.spacing.sm
    }
    OutlinedButton {
        objectName: "statusActionButton"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: !card.ok
        enabled: !card.actionDisabled
        text: card.actionLabel
        onClicked: card.action.call(card)
    }
}
