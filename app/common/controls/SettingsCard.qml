import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvane.Common

// One setting on a frosted card: the icon (accent colour) and the title in the first line, the
// optional description and content under them, the optional trailing button at the right end.
//
//   SettingsCard { iconName: "timer"; title: "…"; description: "…"; content: Component { … } }
Item {
    id: card

    property string iconName
    property string title
    property string description
    property Component content: null
    property Component trailing: null

    implicitHeight: glass.height + 20

    GlassCard {
        id: glass
        y: 10
        width: card.width
        height: row.implicitHeight + 2 * padding
        padding: Theme.spacing.lg

        RowLayout {
            id: row
            width: parent.width
            spacing: Theme.spacing.md

            ColumnLayout {
                Layout.fillWidth: true
                spacing: Theme.spacing.xs

                RowLayout {
                    spacing: Theme.spacing.md
                    AppIcon {
                        name: card.iconName
                        size: Theme.icons.lg
                        color: Theme.colors.primary
                    }
                    AppText {
                        objectName: "settingsCardTitle"
                        Layout.fillWidth: true
                        textStyle: Theme.textTheme.titleMedium
                        text: card.title
                        wrapMode: Text.Wrap
                    }
                }
                AppText {
                    objectName: "settingsCardDescription"
                    Layout.fillWidth: true
                    visible: card.description !== ""
                    textStyle: Theme.textTheme.bodyMedium
                    color: Theme.colors.onSurfaceVariant
                    text: card.description
                    wrapMode: Text.Wrap
                }
                Loader {
                    Layout.fillWidth: true
                    Layout.topMargin: 10
                    Layout.bottomMargin: 10
                    active: card.content !== null
                    visible: active
                    sourceComponent: card.content
                }
            }
            Loader {
                Layout.alignment: Qt.AlignVCenter
                active: card.trailing !== null
                visible: active
                sourceComponent: card.trailing
            }
        }
    }
}
