#pragma once

#include "platform/ble/simulated/simulated_profile.h"

namespace korvane {

// A sensor's reporting interval: one byte of seconds in the interval characteristic. Writing it
// changes how often the device advertises. Options: {"intervalS": 10}.
void registerSensorIntervalProfile(SimulatedProfileRegistry& registry);

} // namespace korvane
