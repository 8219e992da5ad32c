/*
 * Sets up the shell's look and builds the objects its QML uses. prepareShell() stores the
 * composition, loads the fonts and picks the controls style; the create() functions later read
 * that composition or the service locator when an engine asks for an object. prepareShell() has to
 * run first: a router made earlier gets a default RouterConfig, and the style must be set before
 * Qt Quick Controls are loaded.
 */
#include "app/common/controls/shell_qml_types.h"

#include "app/common/router/app_state_machines.h"
#include "app/common/theme/system_color_scheme.h"
#include "app/common/theme/theme_controller.h"
#include "app/common/theme/theme_notifier.h"
#include "app/di/service_locator.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/locale_notifier.h"
#include "app/l10n/localizations.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>

namespace korvane {

namespace {

    ShellComposition& composition()
    {
        static ShellComposition value;
        return value;
    }

    template <typename T> std::shared_ptr<T> optionalService()
    {
        return sl().isRegistered<T>() ? sl().get<T>() : nullptr;
    }

} // namespace

void loadAppFonts()
{
    static bool loaded = false;
    if (loaded) {
        return;
    }
    // Set before the work, so a failed load is not tried again at the next call.
    loaded = true;
    const QDir fonts(QStringLiteral(":/korvane/fonts"));
    const QStringList files = fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files);
    if (files.isEmpty()) {
        qWarning("No embedded fonts found");
    }
    for (const QString& file : files) {
        if (QFontDatabase::addApplicationFont(fonts.filePath(file)) < 0) {
            qWarning("The font %s could not be loaded", qPrintable(file));
        }
    }
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        QFont font(AppTheme::light().typography.fontFamily);
        font.setPixelSize(int(AppTheme::light().typography.baseSize));
        QGuiApplication::setFont(font);
    }
}

void prepareShell(ShellComposition value)
{
    composition() = std::move(value);
    loadAppFonts();
    QQuickStyle::setStyle(QStringLiteral("Korvane.Style"));
}

ThemeController* ThemeForeign::create(QQmlEngine*, QJSEngine*)
{
    auto* theme = new ThemeController(optionalService<ThemeNotifier>(), std::make_shared<PlatformColorScheme>());
    // The lookup function is handed over besides its first result, which is null when no notifier
    // is registered yet; a later call sees what is registered by then.
    theme->setNotifierLookup(optionalService<ThemeNotifier>);
    return theme;
}

Localizations* L10nForeign::create(QQmlEngine* engine, QJSEngine*)
{
    auto* localizations = new Localizations(optionalService<LocaleNotifier>());
    localizations->setNotifierLookup(optionalService<LocaleNotifier>);
    // Qt's own texts in the views (dialog buttons, the file dialog) follow the language too
    QObject::connect(localizations, &Localizations::changed, engine, [engine] { engine->retranslate(); });
    return localizations;
}

Router* RouterForeign::create(QQmlEngine*, QJSEngine*)
{
    return new Router(composition().routerConfig ? composition().routerConfig() : RouterConfig{});
}

AppStateMachines* AppBlocsForeign::create(QQmlEngine*, QJSEngine*)
{
    auto* machines = new AppStateMachines;
    if (composition().stateMachines) {
        composition().stateMachines(*machines);
    }
    return machines;
}

ThemeNotifier* ThemeNotifierForeign::create(QQmlEngine*, QJSEngine*)
{
    auto notifier = optionalService<ThemeNotifier>();
    if (!notifier) {
        return new ThemeNotifier(nullptr);
    }
    // A shared_ptr owns this notifier, so the engine must not delete it too. The local pointer
    // ends on return, so another owner has to keep the notifier alive while QML uses it. The
    // fallback above has no such owner and is left to the engine.
    QQmlEngine::setObjectOwnership(notifier.get(), QQmlEngine::CppOwnership);
    return notifier.get();
}

LocaleNotifier* LocaleNotifierForeign::create(QQmlEngine*, QJSEngine*)
{
    auto notifier = optionalService<LocaleNotifier>();
    if (!notifier) {
        return new LocaleNotifier(nullptr);
    }
    // As with the theme notifier, the engine would otherwise delete an object that a shared_ptr
    // owns.
    QQmlEngine::setObjectOwnership(notifier.get(), QQmlEngine::CppOwnership);
    return notifier.get();
}

} // namespace korvane
