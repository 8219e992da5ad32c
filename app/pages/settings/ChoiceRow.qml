import QtQuick
import Korvane.Common

// One row of a settings card: an icon, the label and, when chosen, a check mark in the accent
// colour. Tapping runs `chosen()`.
Item {
    id: row

    property string iconName
    property string label
    property bool checked: false
    signal chosen()

    implicitHeight: 52
    implicitWidth: 320

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.primary
        opacity: tap.pressed ? 0.08 : 0
    }
    AppIcon {
        id: icon
        anchors.left: parent.left
        anchors.leftMargin: Theme.spacing.lg
        anchors.verticalCenter: parent.verticalCenter
        name: row.iconName
        size: 20
        color: Theme.colors.onSurfaceVariant
    }
    AppText {
        anchors.left: icon.right
        anchors.leftMargin: Theme.spacing.lg
        anchors.right: check.left
        anchors.verticalCenter: parent.verticalCenter
        textStyle: Theme.textTheme.bodyLarge
        text: row.label
        elide: Text.ElideRight
    }
    AppIcon {
        id: check
        objectName: "checkMark"
        anchors.right: parent.right
        anchors.rightMargin: Theme.spacing.lg
        anchors.verticalCenter: parent.verticalCenter
        name: "check"
        size: 20
        visible: row.checked
    }
    TapHandler {
        id: tap
        onTapped: row.chosen()
    }
}
