import QtQuick
import Korvane.Common

// The local name over the MAC, each on one line cut with an ellipsis.
Column {
    id: name

    property bool compact: false
    property string localName
    property string mac
    // the width the MAC needs on its line
    readonly property real macWidth: mac !== "" ? macText.implicitWidth : 0

    spacing: localName !== "" && mac !== "" ? 2 : 0

    AppText {
        width: parent.width
        visible: name.localName !== ""
        text: name.localName
        elide: Text.ElideRight
        maximumLineCount: 1
        textStyle: name.compact ? Theme.textTheme.titleSmall : Theme.textTheme.titleMedium
    }
    AppText {
        id: macText
        width: parent.width
        visible: name.mac !== ""
        text: name.mac
        elide: Text.ElideRight
        maximumLineCount: 1
        textStyle: name.compact ? Theme.textTheme.titleSmall : Theme.textTheme.titleMedium
    }
}
