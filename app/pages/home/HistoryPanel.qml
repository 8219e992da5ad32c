import QtQuick
import Korvane.Common
import Korvane.Pages

// The expanded card's live charts: the signal and the main readings of the device's last ten
// minutes, one small chart each, shown for the readings the device has given. Each chart has its
// scale beside it: the highest value it shows at its top, the lowest at its bottom.
Column {
    id: panel

    property string deviceKey

    objectName: "historyPanel"
    spacing: 6

    AppText {
        text: L10n.current.text("Last 10 minutes", "Последние 10 минут")
        textStyle: Theme.textTheme.titleMedium
    }

    GlassCard {
        width: panel.width
        implicitHeight: charts.implicitHeight + 2 * padding
        radius: 16
        padding: 10

        Column {
            id: charts
            width: parent.width

            Repeater {
                model: [
                    {channel: "rssi", en: "Signal", ru: "Сигнал", unit: " dBm", digits: 0},
                    {channel: "temp", en: "Temperature", ru: "Температура", unit: "°", digits: 1},
                    {channel: "humidity", en: "Humidity", ru: "Влажность", unit: " %", digits: 1},
                    {channel: "co2", en: "CO2", ru: "CO2", unit: " ppm", digits: 0},
                    {channel: "lux", en: "Illuminance", ru: "Освещённость", unit: " lx", digits: 0},
                    {channel: "power", en: "Battery", ru: "Батарея", unit: " V", digits: 2}
                ]
                Item {
                    id: row
                    required property var modelData
                    width: charts.width
                    // a reading the device has not given takes no room (the chart stays, to see it come)
                    height: chart.hasData ? 48 : 0
                    clip: true

                    Column {
                        id: legend
                        width: 130
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        AppText {
                            text: L10n.current.text(row.modelData.en, row.modelData.ru)
                            textStyle: Theme.textTheme.labelMedium
                            color: Theme.colors.onSurfaceVariant
                        }
                        AppText {
                            objectName: "historyValue_" + row.modelData.channel
                            text: chart.lastValue.toFixed(row.modelData.digits) + row.modelData.unit
                            textStyle: Theme.textTheme.titleSmall
                        }
                    }
                    HistoryChart {
                        id: chart
                        objectName: "historyChart_" + row.modelData.channel
                        anchors.left: legend.right
                        anchors.right: scale.left
                        anchors.rightMargin: 6
                        anchors.top: parent.top
                        anchors.bottom: parent.bottom
                        anchors.topMargin: 4
                        anchors.bottomMargin: 4
                        deviceKey: panel.deviceKey
                        channel: row.modelData.channel
                        lineColor: Theme.colors.primary
                        fillColor: Theme.withAlpha(Theme.colors.primary, 0.15)
                        gridColor: Theme.colors.outlineVariant
                    }
                    // the chart's scale, level with its top and bottom lines
                    Item {
                        id: scale
                        width: 64
                        anchors.right: parent.right
                        anchors.top: chart.top
                        anchors.bottom: chart.bottom
                        AppText {
                            objectName: "historyMax_" + row.modelData.channel
                            anchors.right: parent.right
                            anchors.top: parent.top
                            text: chart.maxValue.toFixed(row.modelData.digits) + row.modelData.unit
                            textStyle: Theme.textTheme.labelSmall
                            color: Theme.colors.onSurfaceVariant
                        }
                        AppText {
                            objectName: "historyMin_" + row.modelData.channel
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            text: chart.minValue.toFixed(row.modelData.digits) + row.modelData.unit
                            textStyle: Theme.textTheme.labelSmall
                            color: Theme.colors.onSurfaceVariant
                        }
                    }
                }
            }
        }
    }
}
