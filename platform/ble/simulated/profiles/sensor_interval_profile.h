#pragma once

#include "platform/ble/simulated/simulated_profile.h"

namespace korvane {

// A sensor's reporting interval: one byte of seconds in the interval characteristic. Writing it
// changes how often the device advertises. Options: {"intervalS": 10, "locked": false}; a locked
// sensor (its settings locked by its owner) refuses every write with "write not permitted".
void registerSensorIntervalProfile(SimulatedProfileRegistry& registry);

} // namespace korvane
