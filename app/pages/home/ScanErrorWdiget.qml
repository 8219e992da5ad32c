import QtQuick
import QtQuick.Controls
import Korvane.Common

// The scan failed: an error icon, "Failed to scan devices", what the radio said and "Try again"
// (a fresh scan; the radio also tries again by itself, and the list comes back when it scans).
Column {
    id: widget
    objectName: "scanErrorWidget"
    spacing: 12

    // what the radio said; no line when empty
    property string reason: ""
    signal retryClicked()

    AppIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        name: "error"
        size: Theme.icons.xl
        color: Theme.colors.error
    }
    AppText {
        anchors.horizontalCenter: parent.horizontalCenter
        textStyle: Theme.textTheme.titleMedium
        text: L10n.current.text("Failed to scan devices", "Ошибка сканирования")
    }
    AppText {
        objectName: "scanErrorReason"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, 560)
        visible: widget.reason.length > 0
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textStyle: Theme.textTheme.bodyMedium
        text: widget.reason
    }
    AppText {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, 560)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textStyle: Theme.textTheme.bodySmall
        text: L10n.current.text("Scanning is tried again by itself. Pull down or press \"Try again\" to start afresh.",
                                "Сканирование повторяется само. Потяните вниз или нажмите «Повторить», чтобы начать заново.")
    }
    Button {
        objectName: "scanRetryButton"
        anchors.horizontalCenter: parent.horizontalCenter
        flat: true
        text: L10n.current.text("Try again", "Повторить")
        onClicked: widget.retryClicked()
    }
}
