import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvane.Common

// A connect that failed, with its reason. The texts are Russian in both languages.
Page {
    id: page
    objectName: "connectErrorPage"

    property string message

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "backButton"
                icon.name: "arrow_back"
                onClicked: Router.pop()
            }
            AppText {
                Layout.fillWidth: true
                textStyle: Theme.textTheme.titleLarge
                text: "Ошибка подключения"
            }
        }
    }

    FailureReasonView {
        anchors.fill: parent
        anchors.margins: Theme.spacing.lg
        iconName: "bluetooth_disabled"
        iconSize: 64
        title: "Не удалось подключиться"
        message: page.message
        defaultReason: "Причина не указана"
        actionObjectName: "backActionButton"
        actionText: "Назад"
        onActionClicked: Router.pop()
    }
}
