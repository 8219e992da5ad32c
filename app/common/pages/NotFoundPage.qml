import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvane.Common

// Shown for a location that matches no page; offers the way back to the home page.
Page {
    id: page
    objectName: "notFoundPage"
    property string location
    property string message

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 480)
        spacing: Theme.spacing.md

        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "search_off"
            size: Theme.icons.xl
        }
        AppText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            textStyle: Theme.textTheme.titleLarge
            text: L10n.current.text("Page not found", "Страница не найдена")
        }
        AppText {
            objectName: "notFoundMessage"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textStyle: Theme.textTheme.bodyMedium
            text: page.message
        }
        Button {
            objectName: "goHomeButton"
            Layout.alignment: Qt.AlignHCenter
            highlighted: true
            icon.name: "home"
            text: L10n.current.text("Go to the home page", "На главную")
            onClicked: Router.go("/")
        }
    }
}
