#include "app/common/controls/shell_qml_types.h"

#include "app/common/controls/snack_bar_messenger.h"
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

template <typename T>
std::shared_ptr<T> optionalService()
{
    return sl().isRegistered<T>() ? sl().get<T>() : nullptr;
}

constexpr const char* nativeUri = "Korvane.Native";

} // namespace

void loadAppFonts()
{
    static bool loaded = false;
    if (loaded) {
        return;
    }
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

void registerShellQmlTypes(ShellComposition value)
{
    composition() = std::move(value);
    loadAppFonts();
    QQuickStyle::setStyle(QStringLiteral("Korvane.Style"));

    static bool registered = false;
    if (registered) {
        return;
    }
    registered = true;

    qmlRegisterUncreatableType<AppLocalizations>(nativeUri, 1, 0, "AppLocalizations", QStringLiteral("Read L10n.current"));
    qmlRegisterUncreatableType<RouteAction>(nativeUri, 1, 0, "RouteAction", QStringLiteral("Given by a route"));

    qmlRegisterSingletonType<ThemeController>(nativeUri, 1, 0, "Theme", [](QQmlEngine*, QJSEngine*) -> QObject* {
        auto* theme = new ThemeController(optionalService<ThemeNotifier>(), std::make_shared<PlatformColorScheme>());
        theme->setNotifierLookup(optionalService<ThemeNotifier>);
        return theme;
    });
    qmlRegisterSingletonType<Localizations>(nativeUri, 1, 0, "L10n", [](QQmlEngine*, QJSEngine*) -> QObject* {
        auto* localizations = new Localizations(optionalService<LocaleNotifier>());
        localizations->setNotifierLookup(optionalService<LocaleNotifier>);
        return localizations;
    });
    qmlRegisterSingletonType<Router>(nativeUri, 1, 0, "Router", [](QQmlEngine*, QJSEngine*) -> QObject* {
        return new Router(composition().routerConfig ? composition().routerConfig() : RouterConfig{});
    });
    qmlRegisterSingletonType<AppStateMachines>(nativeUri, 1, 0, "AppBlocs", [](QQmlEngine*, QJSEngine*) -> QObject* {
        auto* machines = new AppStateMachines;
        if (composition().stateMachines) {
            composition().stateMachines(*machines);
        }
        return machines;
    });
    qmlRegisterSingletonType<SnackBarMessenger>(nativeUri, 1, 0, "SnackBarMessenger",
                                                [](QQmlEngine*, QJSEngine*) -> QObject* { return new SnackBarMessenger; });
    // the holders themselves, for the pages that change them (settings, intro language)
    qmlRegisterSingletonType<ThemeNotifier>(nativeUri, 1, 0, "ThemeNotifier", [](QQmlEngine*, QJSEngine*) -> QObject* {
        auto notifier = optionalService<ThemeNotifier>();
        if (!notifier) {
            return new ThemeNotifier(nullptr);
        }
        QQmlEngine::setObjectOwnership(notifier.get(), QQmlEngine::CppOwnership);
        return notifier.get();
    });
    qmlRegisterSingletonType<LocaleNotifier>(nativeUri, 1, 0, "LocaleNotifier", [](QQmlEngine*, QJSEngine*) -> QObject* {
        auto notifier = optionalService<LocaleNotifier>();
        if (!notifier) {
            return new LocaleNotifier(nullptr);
        }
        QQmlEngine::setObjectOwnership(notifier.get(), QQmlEngine::CppOwnership);
        return notifier.get();
    });
}

} // namespace korvane
