import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One circular progress indicator in the accent colour, centred in a column with spacing 10.
ColumnLayout {
    spacing: 10

    BusyIndicator {
        objectName: "progressIndicator"
        Layout.alignment: Qt.AlignHCenter
        running: true
    }
}
