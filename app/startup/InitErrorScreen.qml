import QtQuick
import QtQuick.Controls.Basic as Basic
import Korvane.Common

// Shown for the rest of the run when start-up fails: a screen of its own outside the application
// (plain items in fixed colours, not the application's style), the same whatever the user's theme
// and language. A red bar with the title; under it the error's text form, "Stack trace:" and the
// trace as selectable monospace text, scrolling when taller than the window.
Rectangle {
    id: screen

    property string errorText
    property string stackTrace

    color: Theme.fixedColors.startupBackground

    Rectangle {
        id: bar
        width: parent.width
        height: 56
        color: Theme.fixedColors.startupError

        Text {
            objectName: "title"
            anchors.verticalCenter: parent.verticalCenter
            x: 16
            text: "Ошибка запуска"
            color: Theme.fixedColors.onStartupError
            font.pixelSize: 20
            font.weight: Font.Medium
        }
    }

    Flickable {
        id: scroll
        objectName: "errorContent"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: width
        contentHeight: content.height + 32
        boundsBehavior: Flickable.StopAtBounds
        Basic.ScrollBar.vertical: Basic.ScrollBar {}

        Column {
            id: content
            x: 16
            y: 16
            width: scroll.width - 32
            spacing: 16

            Text {
                objectName: "errorText"
                width: parent.width
                text: screen.errorText
                wrapMode: Text.Wrap
                color: Theme.fixedColors.startupText
                font.pointSize: 16
                font.weight: Font.Medium
            }

            Text {
                objectName: "stackTraceLabel"
                text: "Stack trace:"
                color: Theme.fixedColors.startupText
                font.bold: true
            }

            TextEdit {
                objectName: "stackTrace"
                width: parent.width
                text: screen.stackTrace
                readOnly: true
                selectByMouse: true
                selectByKeyboard: true
                wrapMode: TextEdit.Wrap
                color: Theme.fixedColors.startupText
                font.family: "monospace"
                font.pointSize: 12
            }
        }
    }
}
