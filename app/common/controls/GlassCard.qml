import QtQuick
import Korvane.Common

// The frosted card surface. From outside in: the optional margin; the card, clipped to its
// corner radius, showing its part of the blurred background behind it (a GlassBackdrop, where
// the renderer can blur), filled with the card colour, a 1-wide border in the card border colour
// and a faint shadow (offset 0, 2; blur 12); then the optional padding and the content.
//
//   GlassCard { padding: 16; backdrop: frost; Column { … } }
//
// Without a `backdrop` (or where the renderer cannot draw it) the card is drawn translucent over
// whatever is behind, unblurred; a card over a plain colour needs none (a flat colour blurred is
// the same colour).
Item {
    id: card

    default property alias content: holder.data
    property real margin: 0
    property real radius: Theme.borders.largeRadius
    property real padding: 0
    property GlassBackdrop backdrop: null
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

        // the blurred background under the card, cut to its corners
        GlassFrost {
            objectName: "glassCardFrost"
            anchors.fill: parent
            backdrop: card.backdrop
            radius: card.radius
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
