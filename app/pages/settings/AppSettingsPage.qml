import QtQuick
import QtQuick.Controls
import Korvane.Common

// The application settings: language and theme (each choice takes effect at once and is kept
// for the next start), and the about dialog.
Page {
    id: page
    objectName: "AppSettingsPage"

    function showAboutDialog() {
        about.open()
    }

    header: AppBar {
        title: L10n.current.text("Settings", "Настройки")
        onBackClicked: Router.pop()
        ToolButton {
            objectName: "aboutButton"
            icon.name: "info"
            onClicked: page.showAboutDialog()
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: sections.height + 32
        clip: true

        Column {
            id: sections
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 0

            // language
            AppText {
                bottomPadding: Theme.spacing.sm
                textStyle: Theme.textTheme.titleLarge
                text: L10n.current.text("Language", "Язык")
            }
            GlassCard {
                objectName: "languageCard"
                width: parent.width
                height: languageRows.height
                Column {
                    id: languageRows
                    width: parent.width
                    ChoiceRow {
                        objectName: "englishRow"
                        width: parent.width
                        iconName: "language"
                        label: "English"
                        checked: LocaleNotifier.languageCode === "en"
                        onChosen: LocaleNotifier.chooseLanguage("en")
                    }
                    AppDivider { width: parent.width }
                    ChoiceRow {
                        objectName: "russianRow"
                        width: parent.width
                        iconName: "language"
                        label: L10n.current.text("Russian", "Русский")
                        checked: LocaleNotifier.languageCode === "ru"
                        onChosen: LocaleNotifier.chooseLanguage("ru")
                    }
                }
            }

            Item { width: 1; height: 16 }

            // theme
            AppText {
                bottomPadding: Theme.spacing.sm
                textStyle: Theme.textTheme.titleLarge
                text: L10n.current.text("Theme", "Тема")
            }
            GlassCard {
                objectName: "themeCard"
                width: parent.width
                height: themeRows.height
                Column {
                    id: themeRows
                    width: parent.width
                    ChoiceRow {
                        objectName: "lightRow"
                        width: parent.width
                        iconName: "light_mode"
                        label: L10n.current.text("Light", "Светлая")
                        checked: ThemeNotifier.themeModeName === "light"
                        onChosen: ThemeNotifier.chooseThemeMode("light")
                    }
                    AppDivider { width: parent.width }
                    ChoiceRow {
                        objectName: "darkRow"
                        width: parent.width
                        iconName: "dark_mode"
                        label: L10n.current.text("Dark", "Тёмная")
                        checked: ThemeNotifier.themeModeName === "dark"
                        onChosen: ThemeNotifier.chooseThemeMode("dark")
                    }
                    AppDivider { width: parent.width }
                    ChoiceRow {
                        objectName: "systemRow"
                        width: parent.width
                        iconName: "brightness_auto"
                        label: L10n.current.text("System", "Как в системе")
                        checked: ThemeNotifier.themeModeName === "system"
                        onChosen: ThemeNotifier.chooseThemeMode("system")
                    }
                }
            }
        }
    }

    AboutDialog {
        id: about
    }
}
