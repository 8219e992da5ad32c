import QtQuick
import Qt5Compat.GraphicalEffects
import Korvane.Common

// The frosted card surface. From outside in: the optional margin; the card, clipped to its
// corner radius, with the background behind it blurred (sigma 12), filled with the card colour,
// a 1-wide border in the card border colour and a faint shadow (offset 0, 2; blur 12); then the
// optional padding and the content.
//
//   GlassCard { padding: 16; Column { … } }
//
// `backdrop` is the item whose picture lies behind the card (for example a list under a header);
// without it the card is drawn translucent over whatever is behind, unblurred.
Item {
    id: card

    default property alias content: holder.data
    property real margin: 0
    property real radius: Theme.borders.largeRadius
    property real padding: 0
    property Item backdrop: null
    readonly property Item contentItem: holder

    implicitWidth: holder.childrenRect.width + 2 * (margin + padding)
    implicitHeight: holder.childrenRect.height + 2 * (margin + padding)

    Item {
        id: surface
        anchors.fill: parent
        anchors.margins: card.margin

        // the shadow: the shadow colour at 8 % opacity, spread over 12 units, 2 units down
        Repeater {
            model: 4
            Rectangle {
                required property int index
                readonly property real spread: (index + 1) * 3
                x: -spread / 2
                y: 2 - spread / 2
                width: surface.width + spread
                height: surface.height + spread
                radius: card.radius + spread / 2
                color: Theme.colors.shadow
                opacity: 0.08 / 4
            }
        }

        Loader {
            anchors.fill: parent
            active: card.backdrop !== null
            sourceComponent: Item {
                ShaderEffectSource {
                    id: behind
                    visible: false
                    sourceItem: card.backdrop
                    readonly property point origin: surface.mapToItem(card.backdrop, 0, 0)
                    sourceRect: Qt.rect(origin.x, origin.y, surface.width, surface.height)
                }
                GaussianBlur {
                    id: blurred
                    anchors.fill: parent
                    visible: false
                    source: behind
                    radius: 24
                    samples: 49
                    deviation: 12
                }
                Rectangle {
                    id: mask
                    anchors.fill: parent
                    radius: card.radius
                    visible: false
                }
                OpacityMask {
                    anchors.fill: parent
                    source: blurred
                    maskSource: mask
                }
            }
        }

        Rectangle {
            objectName: "glassCardSurface"
            anchors.fill: parent
            radius: card.radius
            color: Theme.colors.card
            border.width: Theme.borders.width
            border.color: Theme.colors.cardBorder
        }

        Item {
            id: holder
            anchors.fill: parent
            anchors.margins: card.padding
            clip: false
        }
    }
}
