#pragma once

#include "platform/ble/ble_central.h"

#include <QStringList>

#include <memory>

namespace korvane {

// The built-in demo scenario, compiled in with the assets.
inline constexpr const char* kBuiltInDemoScenario = ":/assets/demo_scenario.json";

// Chooses the radio from the command line:
//   --demo           the simulated radio with the built-in demo scenario
//   --scenario FILE  the simulated radio with the scenario in FILE
//   otherwise        the Qt Bluetooth back end over the system's adapter
// Throws std::runtime_error with a readable message when the scenario cannot be loaded.
std::shared_ptr<BleCentral> createBleCentral(const QStringList& arguments);

// The scenario file the arguments ask for (the built-in one for --demo), or a null text
// when the real radio is wanted. A "--scenario" without a file name is an error.
QString scenarioPathFromArguments(const QStringList& arguments);

} // namespace korvane
