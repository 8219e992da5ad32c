import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvane.Common

// Shown for the rest of the run when start-up fails. Its own shell in the theme's fixed colours,
// independent of the user's theme and language.
Page {
    id: screen

    property string errorText
    property string stackTrace

    // (qmllint of Qt 6.4 knows no type for a control's locale)
    locale: Qt.locale("en_US") // qmllint disable

    header: ToolBar {
        background: Rectangle { color: Theme.fixedColors.startupError }
        Label {
            objectName: "title"
            anchors.verticalCenter: parent.verticalCenter
            x: 16
            text: "Ошибка запуска"
            color: Theme.fixedColors.onStartupError
            font.pixelSize: 20
        }
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: scroll.availableWidth
            spacing: 16

            Item { Layout.preferredHeight: 0 }

            Label {
                objectName: "errorText"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                text: screen.errorText
                wrapMode: Text.Wrap
                font.pointSize: 16
                font.weight: Font.Medium
            }

            Label {
                objectName: "stackTraceLabel"
                Layout.leftMargin: 16
                text: "Stack trace:"
                font.bold: true
            }

            TextEdit {
                objectName: "stackTrace"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 16
                text: screen.stackTrace
                readOnly: true
                selectByMouse: true
                selectByKeyboard: true
                wrapMode: TextEdit.Wrap
                font.family: "monospace"
                font.pointSize: 12
            }
        }
    }
}
