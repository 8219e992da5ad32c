import QtQuick
import Korvane.Common

// The layout of every intro page: a centred column with a 100-pixel icon, the title, one line of
// body text and, below, the page's own content (a language choice or a status block).
Item {
    id: page

    property string iconName
    property color iconColor: Theme.colors.primary
    property string title
    property string body
    default property alias extra: below.data

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 640)
        spacing: Theme.spacing.lg

        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: page.iconName
            size: Theme.icons.xl
            color: page.iconColor
        }
        Text {
            objectName: "introTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: 24
            font.bold: true
            color: Theme.colors.onSurface
            text: page.title
        }
        Text {
            objectName: "introBody"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: 16
            color: Theme.colors.onSurface
            text: page.body
        }
        Item {
            id: below
            width: parent.width
            height: childrenRect.height
        }
    }
}
