import QtQuick
import Korvane.Common

// The scan failed: an error icon and "Failed to scan devices", centred.
Column {
    objectName: "scanErrorWidget"
    spacing: 12

    AppIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        name: "error"
        size: Theme.icons.xl
        color: Theme.colors.error
    }
    AppText {
        anchors.horizontalCenter: parent.horizontalCenter
        textStyle: Theme.textTheme.titleMedium
        text: L10n.current.text("Failed to scan devices", "Ошибка сканирования")
    }
}
