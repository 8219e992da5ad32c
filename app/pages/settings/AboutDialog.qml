import QtQuick
import QtQuick.Controls
import Korvane.Common
import Korvane.Pages

// The about dialog: logo, product line, the maker's e-mail and web site (the same texts in both
// languages). The web address opens in the default browser; a failed launch raises an error
// and leaves the dialog as it is.
Dialog {
    id: dialog
    objectName: "aboutDialog"

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(420, (parent ? parent.width : 420) - 32)

    function launchUrl() {
        AboutInfo.launchWebSite()
    }

    contentItem: Column {
        spacing: Theme.spacing.md

        Image {
            objectName: "aboutLogo"
            source: AboutInfo.logo
            height: 80
            fillMode: Image.PreserveAspectFit
            sourceSize.height: 160
        }
        TextEdit {
            objectName: "aboutProductLine"
            readOnly: true
            selectByMouse: true
            font: Theme.textTheme.titleMedium.font
            color: Theme.textTheme.titleMedium.color
            text: AboutInfo.productLine
        }
        TextEdit {
            objectName: "aboutEmail"
            readOnly: true
            selectByMouse: true
            font: Theme.textTheme.bodyMedium.font
            color: Theme.textTheme.bodyMedium.color
            text: "E-mail: " + AboutInfo.email
        }
        Text {
            objectName: "aboutWebLink"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textTheme.bodyMedium.size
            font.underline: true
            color: Theme.colors.primary
            text: AboutInfo.webSite
            TapHandler {
                cursorShape: Qt.PointingHandCursor
                onTapped: dialog.launchUrl()
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "aboutOkButton"
            text: "OK"
            flat: true
            // (qmllint of Qt 6.4 does not see the roles, declared on the platform's dialog helper)
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole // qmllint disable
        }
    }
}
