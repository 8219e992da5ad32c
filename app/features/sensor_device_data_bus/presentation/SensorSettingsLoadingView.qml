import QtQuick
import QtQuick.Layouts
import Korvane.Common

// While the interval is read or written.
ColumnLayout {
    objectName: "sensorSettingsLoading"
    spacing: Theme.spacing.md

    AppProgressIndicator {
        Layout.alignment: Qt.AlignHCenter
    }
    AppText {
        Layout.alignment: Qt.AlignHCenter
        textStyle: Theme.textTheme.bodyLarge
        text: L10n.current.text("Loading device settings...", "Загрузка настроек устройства...")
    }
}
