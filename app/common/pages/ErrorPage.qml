import QtQuick
import QtQuick.Controls
import Korvane.Common

// Shown where a page cannot be: a large error icon, centred.
Page {
    objectName: "errorPage"
    // why the page is shown (logged by whoever shows it; not displayed)
    property string message

    AppIcon {
        objectName: "errorIcon"
        anchors.centerIn: parent
        name: "error"
        size: Theme.icons.xl
    }
}
