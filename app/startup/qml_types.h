#pragma once

class QQmlEngine;

namespace korvane {

// What the views need before the first engine loads, done once: the shell's composition (route
// table, application state machines), fonts and controls style, and the scoped modules of the
// pages ("dfu", "deviceDetails") in the module registry. The QML types themselves are declared
// in their headers (QML_ELEMENT, QML_SINGLETON, …) and registered by their area's QML module
// when a view imports it (docs/architecture.md, "Exposing C++ to QML").
void prepareViews();

// Lets `engine` find the application's QML modules (Korvane, Korvane.Common, Korvane.Pages, …,
// Korvane.Style) compiled into the library. Every engine that loads a view of the application
// needs it.
void addApplicationImportPaths(QQmlEngine& engine);

} // namespace korvane
