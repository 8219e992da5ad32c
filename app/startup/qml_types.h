#pragma once

class QQmlEngine;

namespace korvane {

// Registers every C++ type that the views use, under "Korvane.Native" 1.0. Each area provides
// one `registerXxxQmlTypes()` function; this calls them all, once, before any view loads.
void registerQmlTypes();

// Lets `engine` find the application's QML modules (Korvane, Korvane.Style) compiled into the
// library. Every engine that loads a view of the application needs it.
void addApplicationImportPaths(QQmlEngine& engine);

} // namespace korvane
