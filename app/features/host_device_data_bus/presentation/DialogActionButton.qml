import QtQuick
import QtQuick.Controls
import Korvane.Common

// A raised dialog button in the given colours (the confirming action of a dialog).
// (No property may be named like a signal handler, "on" + capital: QML takes it for one.)
Button {
    id: button

    property color fillColor: Theme.colors.primary
    property color textColor: Theme.colors.onPrimary

    leftPadding: Theme.spacing.xl
    rightPadding: Theme.spacing.xl

    contentItem: Text {
        text: button.text
        font: Theme.textTheme.labelLarge.font
        color: button.textColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitWidth: 88
        implicitHeight: 40
        radius: Theme.borders.radius
        color: button.down ? Qt.darker(button.fillColor, 1.15) : button.fillColor
    }
}
