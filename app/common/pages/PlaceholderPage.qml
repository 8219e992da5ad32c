import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvane.Native
import Korvane

// Stands for a page whose feature is not part of the application yet.
Page {
    objectName: "placeholderPage"
    property string pageName
    // the intro's completion, while the intro itself is not part of the application
    property var completeAction: null

    header: AppBar {
        title: pageName
        backVisible: Router.canPop
        onBackClicked: Router.pop()
    }

    ColumnLayout {
        anchors.centerIn: parent
        spacing: Theme.spacing.md
        AppText {
            Layout.alignment: Qt.AlignHCenter
            textStyle: Theme.textTheme.bodyLarge
            color: Theme.colors.onSurfaceVariant
            text: L10n.current.text("This section is being built", "Раздел в разработке")
        }
        Button {
            objectName: "completeButton"
            Layout.alignment: Qt.AlignHCenter
            visible: completeAction !== null
            text: L10n.current.text("Get Started", "Начать")
            onClicked: completeAction.run()
        }
    }
}
