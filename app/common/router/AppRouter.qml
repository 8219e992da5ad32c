import QtQuick
import QtQuick.Controls
import Korvane.Common

// The application shell: the theme (light or dark colours, animated when switched), the language,
// and the page stack of the router. Theme and language changes redraw the open pages in place;
// a navigation keeps the pages that stay and pushes or pops only the others.
Page {
    id: shell
    objectName: "appRouter"

    focus: true
    font: Theme.textTheme.bodyMedium.font
    // controls without a style of their own take these colours
    palette.window: Theme.colors.surface
    palette.windowText: Theme.colors.onSurface
    palette.base: Theme.colors.surface
    palette.text: Theme.colors.onSurface
    palette.button: Theme.colors.surface
    palette.buttonText: Theme.colors.primary
    palette.highlight: Theme.colors.primary
    palette.highlightedText: Theme.colors.onPrimary
    palette.mid: Theme.colors.outline
    palette.dark: Theme.colors.onSurfaceVariant
    palette.light: Theme.colors.surfaceContainerHighest

    property var pageKeys: []

    StackView {
        id: stack
        objectName: "pageStack"
        anchors.fill: parent
    }

    SnackBar {
        z: 10
    }

    // back: Escape, the keyboard's and the mouse's back buttons (a page's BackGuard may take it)
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
            event.accepted = Router.back()
        }
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.BackButton
        onClicked: Router.back()
        z: -1
    }

    function sync(animate) {
        const pages = Router.pages
        let keep = 0
        while (keep < pageKeys.length && keep < pages.length && pageKeys[keep] === pages[keep].key)
            ++keep
        if (keep === pageKeys.length && keep === pages.length)
            return
        const pushing = pages.length > keep
        const keys = pageKeys.slice(0, keep)
        if (keep === 0) {
            stack.clear()
        } else if (stack.depth > keep) {
            stack.pop(stack.get(keep - 1, StackView.DontLoad),
                      animate && !pushing ? StackView.PopTransition : StackView.Immediate)
        }
        for (let i = keep; i < pages.length; ++i) {
            const last = i === pages.length - 1
            const item = stack.push(pages[i].url, pages[i].inputs,
                                    animate && last && keep > 0 ? StackView.PushTransition : StackView.Immediate)
            if (!item)
                console.warn("The page of " + pages[i].location + " could not be made")
            keys.push(pages[i].key)
        }
        pageKeys = keys
    }

    Connections {
        target: Router
        function onPagesChanged() { shell.sync(true) }
    }

    Component.onCompleted: {
        Router.start()
        sync(false)
    }
}
