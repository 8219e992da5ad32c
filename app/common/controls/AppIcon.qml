import QtQuick
import Korvane.Common

// An icon of the embedded icon font, named by its glyph name ("settings", "error", "bluetooth").
// Size 16 and the accent colour unless told otherwise.
Text {
    property string name
    property real size: Theme.icons.md

    text: name
    color: Theme.colors.primary
    font.family: Theme.icons.fontFamily
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
}
