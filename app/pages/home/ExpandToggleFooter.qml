import QtQuick
import QtQuick.Controls
import Korvane.Common
import Korvane.Pages

// The full-width button at the foot of the expandable card: an arrow up while expanded, down
// while collapsed.
ToolButton {
    id: footer

    property bool expanded: false

    objectName: "expandToggleFooter"
    implicitHeight: 32
    contentItem: AppIcon {
        name: footer.expanded ? "keyboard_arrow_up" : "keyboard_arrow_down"
        size: 20
        color: DeviceCardFormat.grey(600)
    }
}
