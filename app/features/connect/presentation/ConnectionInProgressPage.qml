import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvane.Common

// Shown while the link is being opened: a bare page with a progress indicator and one line.
Page {
    objectName: "connectionInProgressPage"

    ColumnLayout {
        anchors.centerIn: parent
        spacing: Theme.spacing.sm
        AppProgressIndicator {
            Layout.alignment: Qt.AlignHCenter
        }
        AppText {
            objectName: "connectionInProgressText"
            Layout.alignment: Qt.AlignHCenter
            textStyle: Theme.textTheme.bodyLarge
            text: L10n.current.text("Connection in progress...", "Подключение...")
        }
    }
}
