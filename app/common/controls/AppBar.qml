import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvane.Common

// The app bar of a page one can go back from: the back arrow, the page's title and the page's own
// buttons after the title (the children of the bar).
//
//     header: AppBar {
//         title: L10n.current.text("Settings", "Настройки")
//         onBackClicked: Router.pop()
//         ToolButton { icon.name: "info" }
//     }
ToolBar {
    id: bar

    property string title
    // the back arrow's objectName (the tests press it by this name)
    property alias backObjectName: back.objectName
    property alias titleObjectName: heading.objectName
    property alias backVisible: back.visible
    property alias backEnabled: back.enabled
    // the buttons after the title
    default property alias actions: row.data

    signal backClicked()

    RowLayout {
        id: row
        anchors.fill: parent
        ToolButton {
            id: back
            objectName: "backButton"
            icon.name: "arrow_back"
            onClicked: bar.backClicked()
        }
        AppText {
            id: heading
            Layout.fillWidth: true
            // without the back arrow the title keeps the bar's margin
            Layout.leftMargin: back.visible ? 0 : 16
            textStyle: Theme.textTheme.titleLarge
            text: bar.title
            elide: Text.ElideRight
        }
    }
}
