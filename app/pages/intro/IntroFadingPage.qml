import QtQuick

// One page of the intro: shown while current, fading in and out over `fadeDuration`.
Item {
    id: fadingPage
    property bool current: false
    property int fadeDuration: 250

    opacity: current ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: fadingPage.fadeDuration } }
}
