import QtQuick
import Korvane.Common

// A thin line between rows: the outline-variant colour, 1 thick.
Rectangle {
    implicitWidth: 100
    implicitHeight: 1
    color: Theme.colors.outlineVariant
}
