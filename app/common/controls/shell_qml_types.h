#pragma once

#include "app/common/router/router.h"

#include <functional>

namespace korvane {

class AppStateMachines;

// What the application gives the shell: its route table and its application-wide state machines.
struct ShellComposition {
    std::function<RouterConfig()> routerConfig;
    std::function<void(AppStateMachines&)> stateMachines;
};

// Loads the embedded fonts, selects the application's controls style and registers the shell's
// QML singletons under "Korvane.Native" 1.0: Theme, L10n, Router, AppBlocs,
// SnackBarMessenger, ThemeNotifier and LocaleNotifier.
// Call before the first QML engine loads; calling again replaces the composition for engines
// made afterwards. The theme and locale holders are taken from `sl` when registered there.
void registerShellQmlTypes(ShellComposition composition);

// Adds Roboto and the icon font to the application's fonts and makes Roboto the default font.
void loadAppFonts();

} // namespace korvane
