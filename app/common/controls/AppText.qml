import QtQuick
import Korvane.Common

// Text in one of the theme's 15 styles: `AppText { textStyle: Theme.textTheme.titleMedium }`.
Text {
    property var textStyle: Theme.textTheme.bodyMedium

    font: textStyle.font
    color: textStyle.color
    lineHeightMode: Text.ProportionalHeight
    lineHeight: textStyle.lineHeight
}
