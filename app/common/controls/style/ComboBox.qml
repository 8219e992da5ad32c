import QtQuick
import QtQuick.Templates as T
import Korvane.Common

// Drop-downs: filled with the surface colour, framed like the input fields.
T.ComboBox {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)
    leftPadding: 12
    rightPadding: 12 + indicator.width
    topPadding: 10
    bottomPadding: 10
    font: Theme.textTheme.bodyLarge.font

    delegate: T.ItemDelegate {
        id: entry
        required property var model
        required property int index
        width: ListView.view.width
        implicitHeight: 40
        padding: 12
        highlighted: control.highlightedIndex === index
        // the entry's text: the text role of an object (a JavaScript array of objects or a
        // model with roles), or the value itself (a list of strings or numbers)
        text: {
            const value = entry.model.modelData
            if (!control.textRole)
                return value !== undefined ? String(value) : ""
            if (value !== undefined && value !== null && typeof value === "object")
                return String(value[control.textRole])
            return String(entry.model[control.textRole])
        }
        contentItem: Text {
            text: entry.text
            font: control.font
            color: Theme.colors.onSurface
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle {
            color: entry.highlighted ? Theme.colors.secondaryContainer : Theme.fixedColors.transparent
        }
    }

    indicator: Text {
        x: control.width - width - 8
        y: (control.height - height) / 2
        text: "arrow_drop_down"
        font.family: Theme.icons.fontFamily
        font.pixelSize: 24
        color: Theme.colors.onSurface
    }

    contentItem: Text {
        text: control.displayText
        font: control.font
        color: control.enabled ? Theme.colors.onSurface : Theme.colors.onDisabled
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: 160
        implicitHeight: 40
        radius: Theme.borders.smallRadius
        color: Theme.colors.surface
        border.width: control.activeFocus ? Theme.thinBorderWidth : Theme.borders.width
        border.color: control.activeFocus ? Theme.colors.secondary : Theme.colors.outline
    }

    popup: T.Popup {
        y: control.height
        width: control.width
        implicitHeight: Math.min(contentItem.implicitHeight + 2, 320)
        padding: 1
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.delegateModel
            currentIndex: control.highlightedIndex
        }
        background: Rectangle {
            radius: Theme.borders.smallRadius
            color: Theme.colors.surface
            border.color: Theme.colors.outlineVariant
        }
    }
}
