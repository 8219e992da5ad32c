import QtQuick
import QtQuick.Controls

// The outlined button: no fill of its own and a thin outline in the theme's outline colour, the
// text and icon in the accent colour (the controls style draws it).
//
//     OutlinedButton { text: L10n.current.text("Back", "Назад"); onClicked: … }
Button {
    // the style's own property, which qmllint of Qt 6.4 does not see (it reads the default style)
    outlined: true // qmllint disable
}
