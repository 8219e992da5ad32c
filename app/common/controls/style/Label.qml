import QtQuick
import QtQuick.Templates as T
import Korvane.Native

// Text in the body-medium style and the on-surface colour unless told otherwise.
T.Label {
    color: Theme.colors.onSurface
    font: Theme.textTheme.bodyMedium.font
    linkColor: Theme.colors.primary
}
