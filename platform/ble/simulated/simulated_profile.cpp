/*
 * Builds, on the first call, the one shared registry that holds the built-in device behaviours;
 * later calls hand out the same instance, so a factory added through it is seen by everyone using
 * it.
 */
#include "platform/ble/simulated/simulated_profile.h"

#include "platform/ble/simulated/profiles/firmware_profiles.h"
#include "platform/ble/simulated/profiles/host_gateway_profile.h"
#include "platform/ble/simulated/profiles/sensor_interval_profile.h"

namespace korvane {

std::shared_ptr<SimulatedProfileRegistry> simulatedProfiles()
{
    // the device behaviours built into the demo radio
    static const auto registry = [] {
        auto made = std::make_shared<SimulatedProfileRegistry>();
        registerSensorIntervalProfile(*made);
        registerHostGatewayProfile(*made);
        registerFirmwareProfiles(*made);
        return made;
    }();
    return registry;
}

} // namespace korvane
