import QtQuick
import QtQuick.Templates as T
import Korvane.Common

// Text in the body-medium style and the on-surface colour unless told otherwise.
T.Label {
    color: Theme.colors.onSurface
    font: Theme.textTheme.bodyMedium.font
    linkColor: Theme.colors.primary
}
