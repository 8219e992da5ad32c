import QtQuick
import QtQuick.Controls
import Korvane.Common

// A connect that failed, with its reason. The texts are Russian in both languages.
Page {
    id: page
    objectName: "connectErrorPage"

    property string message

    header: AppBar {
        title: "Ошибка подключения"
        onBackClicked: Router.pop()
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
