import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvane.Common

// Shown while the link is being opened (up to 45 s): a progress indicator and one line under the
// app bar, whose back arrow leaves the connect page and so interrupts the connect.
Page {
    id: page
    objectName: "connectionInProgressPage"

    // `title` (the page's own): the device being connected, shown in the bar
    header: AppBar {
        titleObjectName: "connectionTitle"
        title: page.title
        onBackClicked: Router.pop()
    }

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
