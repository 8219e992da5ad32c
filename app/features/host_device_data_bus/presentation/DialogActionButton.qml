import QtQuick
import QtQuick.Controls
import Korvane.Native

// A raised dialog button in the given colours (the confirming action of a dialog).
Button {
    id: button

    property color fill: Theme.colors.primary
    property color onFill: Theme.colors.onPrimary

    contentItem: Text {
        text: button.text
        font: Theme.textTheme.labelLarge.font
        color: button.onFill
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitWidth: 88
        implicitHeight: 40
        radius: Theme.borders.radius
        color: button.down ? Qt.darker(button.fill, 1.15) : button.fill
    }
}
