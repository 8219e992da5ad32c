#include "platform/ble/simulated/simulated_profile.h"

namespace korvane {

std::shared_ptr<SimulatedProfileRegistry> simulatedProfiles()
{
    static const auto registry = std::make_shared<SimulatedProfileRegistry>();
    return registry;
}

} // namespace korvane
