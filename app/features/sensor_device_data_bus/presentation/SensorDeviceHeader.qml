import QtQuick
import QtQuick.Layouts
import Korvane.Common

// The top of the sensor settings: the MAC text, the local name when there is one, and the
// versions the sensor reports ("Minor" and "Major" only when it reports them).
ColumnLayout {
    id: header

    property string deviceKey
    property var localName: null
    property var hw
    property var sw
    property var minor
    property var major

    spacing: Theme.spacing.xs

    Text {
        objectName: "headerMac"
        Layout.fillWidth: true
        font.family: Theme.textTheme.headlineSmall.font.family
        font.pixelSize: Theme.textTheme.headlineSmall.font.pixelSize
        font.bold: true
        color: Theme.textTheme.headlineSmall.color
        text: header.deviceKey
    }
    AppText {
        objectName: "headerLocalName"
        Layout.fillWidth: true
        visible: header.localName !== null && header.localName !== undefined
        textStyle: Theme.textTheme.titleMedium
        color: Theme.colors.onSurfaceVariant
        text: visible ? header.localName : ""
    }
    AppDivider {
        Layout.fillWidth: true
        Layout.topMargin: Theme.spacing.sm
        Layout.bottomMargin: Theme.spacing.sm
    }
    RowLayout {
        Layout.fillWidth: true
        Repeater {
            model: {
                const metrics = [
                    {"key": "hw", "icon": "memory", "label": L10n.current.text("Hardware", "Аппаратная версия"), "value": header.hw},
                    {"key": "sw", "icon": "code", "label": L10n.current.text("Firmware", "Прошивка"), "value": header.sw}
                ]
                if (header.minor !== undefined && header.minor !== null)
                    metrics.push({"key": "minor", "icon": "tag", "label": "Minor", "value": header.minor})
                if (header.major !== undefined && header.major !== null)
                    metrics.push({"key": "major", "icon": "tag", "label": "Major", "value": header.major})
                return metrics
            }
            ColumnLayout {
                id: metric
                required property var modelData
                objectName: "headerMetric_" + modelData.key
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                spacing: Theme.spacing.xxs
                AppIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: metric.modelData.icon
                    size: Theme.icons.lg
                }
                AppText {
                    Layout.alignment: Qt.AlignHCenter
                    textStyle: Theme.textTheme.labelMedium
                    color: Theme.colors.onSurfaceVariant
                    text: metric.modelData.label
                }
                AppText {
                    objectName: "headerMetricValue_" + metric.modelData.key
                    Layout.alignment: Qt.AlignHCenter
                    textStyle: Theme.textTheme.titleMedium
                    // a version the sensor does not report shows a dash
                    text: metric.modelData.value !== undefined && metric.modelData.value !== null ? String(metric.modelData.value) : "—"
                }
            }
        }
    }
}
