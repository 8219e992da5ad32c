import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvane.Common

// Stands for a page whose feature is not part of the application yet.
Page {
    id: page
    objectName: "placeholderPage"
    property string pageName
    // the intro's completion, while the intro itself is not part of the application
    property var completeAction: null

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "backButton"
                visible: Router.canPop
                icon.name: "arrow_back"
                onClicked: Router.pop()
            }
            AppText {
                Layout.fillWidth: true
                Layout.leftMargin: Router.canPop ? 0 : 16
                textStyle: Theme.textTheme.titleLarge
                text: page.pageName
            }
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        spacing: Theme.spacing.md
        AppText {
            Layout.alignment: Qt.AlignHCenter
            textStyle: Theme.textTheme.bodyLarge
            color: Theme.colors.onSurfaceVariant
            text: L10n.isRussian ? "Раздел в разработке" : "This section is being built"
        }
        Button {
            objectName: "completeButton"
            Layout.alignment: Qt.AlignHCenter
            visible: page.completeAction !== null
            text: L10n.isRussian ? "Начать" : "Get Started"
            onClicked: page.completeAction.run()
        }
    }
}
