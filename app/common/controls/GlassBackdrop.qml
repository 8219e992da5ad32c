import QtQuick
import Qt5Compat.GraphicalEffects

// The frosted picture behind glass cards: `source` (the item the cards lie over, for example a
// page's background) blurred once (sigma 12), never drawn itself. Each GlassCard whose `backdrop`
// is this shows the part of it under the card, so the blur costs one pass however many cards
// there are. Renderers without shader effects (the software one) get no picture: the cards keep
// their plain translucent fill.
//
//   GlassBackdrop { id: frost; source: page.background }
//   GlassCard { backdrop: frost; … }
Item {
    id: backdrop

    property Item source: null
    readonly property bool supported: GraphicsInfo.api !== GraphicsInfo.Software
        && GraphicsInfo.api !== GraphicsInfo.Unknown
    // the blurred picture, in the coordinates of `source`; null when there is none
    readonly property Item picture: blur.item as Item

    visible: false

    Loader {
        id: blur
        active: backdrop.supported && backdrop.source !== null
        sourceComponent: GaussianBlur {
            objectName: "glassBackdropBlur"
            width: backdrop.source.width
            height: backdrop.source.height
            source: ShaderEffectSource {
                sourceItem: backdrop.source
                hideSource: false
            }
            radius: 24
            samples: 49
            deviation: 12
        }
    }
}
