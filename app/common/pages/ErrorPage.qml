import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvane.Common

// Shown where a page cannot be (a link without the device it needs, a page whose inputs are
// missing): the app bar with its back arrow, a large error icon, what went wrong and the way to
// the home page.
Page {
    id: page
    objectName: "errorPage"
    // why the page is shown (also logged by whoever shows it)
    property string message

    header: AppBar {
        title: L10n.current.text("Cannot open this page", "Не удаётся открыть страницу")
        onBackClicked: {
            if (!Router.pop())
                Router.go("/")
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 480)
        spacing: Theme.spacing.md

        AppIcon {
            objectName: "errorIcon"
            Layout.alignment: Qt.AlignHCenter
            name: "error"
            size: Theme.icons.xl
        }
        AppText {
            objectName: "errorMessage"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textStyle: Theme.textTheme.bodyMedium
            text: page.message !== "" ? page.message
                                      : L10n.current.text("The page was opened without what it needs to show.",
                                                          "Страница открыта без данных, которые ей нужны.")
        }
        Button {
            objectName: "errorGoHomeButton"
            Layout.alignment: Qt.AlignHCenter
            highlighted: true
            icon.name: "home"
            text: L10n.current.text("Go to the home page", "На главную")
            onClicked: Router.go("/")
        }
    }
}
