#pragma once

#include "platform/ble/ble_central.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace korvane {

// The built-in demo scenario, compiled in with the assets.
inline constexpr const char* kBuiltInDemoScenario = ":/assets/demo_scenario.json";

// Chooses the radio from the command line:
//   --demo           the simulated radio with the built-in demo scenario
//   --scenario FILE  the simulated radio with the scenario in FILE
//   --replay FILE    the simulated radio playing the scan recording in FILE (with --demo or
//                    --scenario beside that scenario's devices, else alone); --speed N plays it N
//                    times as fast (0.5: half as fast)
//   otherwise        the Qt Bluetooth back end over the system's adapter
// Throws std::runtime_error with a readable message when the scenario or the recording cannot be
// loaded or an option is incomplete. Each unusable line of a recording is given to `report` ("FILE
// line N: why"; by default a warning of the log) and the rest is played.
std::shared_ptr<BleCentral> createBleCentral(
    const QStringList& arguments, const std::function<void(const QString&)>& report = {});

// Whether the radio the arguments ask for can be used, asked of the system before the radio is
// made: the real radio on Linux asks BlueZ (making it where BlueZ is missing makes the library print
// its warnings). None when it can be used, or when only the radio itself can tell
// (BleCentral::checkUsable once it is made).
QCoro::Task<std::optional<BleUnusable>> checkRadioBeforeMaking(QStringList arguments);

// The scenario file the arguments ask for (the built-in one for --demo), or a null text
// when the real radio is wanted. A "--scenario" without a file name is an error.
QString scenarioPathFromArguments(const QStringList& arguments);

// What --replay FILE and --speed N ask for: the recording (a null text without --replay) and the
// speed (1 without --speed). Throws std::runtime_error for a missing file name, a speed that is
// not a number above 0 or a --speed without --replay.
struct ReplayChoice {
    QString path;
    double speed = 1.0;
};
ReplayChoice replayFromArguments(const QStringList& arguments);

} // namespace korvane
