#pragma once

#include "app/common/controls/shell_qml_types.h"
#include "app/common/router/router.h"

namespace korvane {

class AppStateMachines;

// The preference that tells whether the intro has been completed (false once it has).
inline const QString firstLaunchPreference = QStringLiteral("first_launch");

// The application's locations, pages and redirects.
RouterConfig buildRouterConfig();

// The application-wide state machines the root makes once, in this order.
void addAppStateMachines(AppStateMachines& machines);

// Both, for prepareShell.
ShellComposition appShellComposition();

} // namespace korvane
