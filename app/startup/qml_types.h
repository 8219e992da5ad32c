#pragma once

namespace korvane {

// Registers every C++ type that the views use, under "Korvane.Native" 1.0. Each area provides
// one `registerXxxQmlTypes()` function; this calls them all, once, before any view loads.
void registerQmlTypes();

} // namespace korvane
