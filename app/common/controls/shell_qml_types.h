#pragma once

#include "app/common/router/app_state_machines.h"
#include "app/common/router/router.h"
#include "app/common/theme/theme_controller.h"
#include "app/common/theme/theme_notifier.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/locale_notifier.h"
#include "app/l10n/localizations.h"

#include <QObject>
#include <QtQml/qqml.h>

#include <functional>

class QJSEngine;
class QQmlEngine;

namespace korvane {

// What the application gives the shell: its route table and its application-wide state machines.
struct ShellComposition {
    std::function<RouterConfig()> routerConfig;
    std::function<void(AppStateMachines&)> stateMachines;
};

// Loads the embedded fonts, selects the application's controls style and keeps the composition
// for the singletons `Router` and `AppBlocs`. Call before the first QML engine loads; calling
// again replaces the composition for engines made afterwards.
void prepareShell(ShellComposition composition);

// Adds Roboto and the icon font to the application's fonts and makes Roboto the default font.
void loadAppFonts();

// The shell's QML singletons that are made by a factory (module Korvane.Common): each engine
// gets its own Theme, L10n, Router and AppBlocs; ThemeNotifier and LocaleNotifier are the holders
// of `sl` when registered there (shared by every engine), a fresh one otherwise. The other shell
// types declare QML_ELEMENT in their own headers.

struct ThemeForeign {
    Q_GADGET
    QML_FOREIGN(korvane::ThemeController)
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
public:
    static ThemeController* create(QQmlEngine*, QJSEngine*);
};

struct L10nForeign {
    Q_GADGET
    QML_FOREIGN(korvane::Localizations)
    QML_NAMED_ELEMENT(L10n)
    QML_SINGLETON
public:
    static Localizations* create(QQmlEngine*, QJSEngine*);
};

struct RouterForeign {
    Q_GADGET
    QML_FOREIGN(korvane::Router)
    QML_NAMED_ELEMENT(Router)
    QML_SINGLETON
public:
    static Router* create(QQmlEngine*, QJSEngine*);
};

struct AppBlocsForeign {
    Q_GADGET
    QML_FOREIGN(korvane::AppStateMachines)
    QML_NAMED_ELEMENT(AppBlocs)
    QML_SINGLETON
public:
    static AppStateMachines* create(QQmlEngine*, QJSEngine*);
};

// the holders themselves, for the pages that change them (settings, intro language)
struct ThemeNotifierForeign {
    Q_GADGET
    QML_FOREIGN(korvane::ThemeNotifier)
    QML_NAMED_ELEMENT(ThemeNotifier)
    QML_SINGLETON
public:
    static ThemeNotifier* create(QQmlEngine*, QJSEngine*);
};

struct LocaleNotifierForeign {
    Q_GADGET
    QML_FOREIGN(korvane::LocaleNotifier)
    QML_NAMED_ELEMENT(LocaleNotifier)
    QML_SINGLETON
public:
    static LocaleNotifier* create(QQmlEngine*, QJSEngine*);
};

// the texts of one language, read as `L10n.current`
struct AppLocalizationsForeign {
    Q_GADGET
    QML_FOREIGN(korvane::AppLocalizations)
    QML_NAMED_ELEMENT(AppLocalizations)
    QML_UNCREATABLE("Read L10n.current")
};

} // namespace korvane
