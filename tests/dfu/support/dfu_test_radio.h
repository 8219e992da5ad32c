#pragma once

#include "platform/ble/simulated/profiles/firmware_profiles.h"
#include "platform/ble/simulated/simulated_ble_central.h"
#include "tests/support/run_task.h"

#include <memory>

namespace korvane::test {

inline constexpr const char* kOtaDeviceId = "D4:3A:2C:A0:00:10";
inline constexpr const char* kNordicDeviceId = "D4:3A:2C:B0:00:20";
inline constexpr const char* kNordicBootloaderId = "D4:3A:2C:B0:00:21";

// The demo radio, noting every subscription a client asks for.
class RecordingRadio final : public SimulatedBleCentral {
public:
    using SimulatedBleCentral::SimulatedBleCentral;

    struct Subscription {
        QString remoteId;
        BleUuid characteristic;
        BleSubscription mode = BleSubscription::Off;
    };
    QList<Subscription> subscriptions;

    QCoro::Task<> setSubscription(
        const QString& remoteId, const BleUuid& service, const BleUuid& characteristic, BleSubscription mode) override
    {
        subscriptions.append({remoteId, characteristic, mode});
        return SimulatedBleCentral::setSubscription(remoteId, service, characteristic, mode);
    }
};

// A demo radio with its own profile registry (so tests can reach the update targets), running
// scenario time at `timeScale`.
struct DfuTestRadio {
    std::shared_ptr<RecordingRadio> central;
    std::shared_ptr<SimulatedFirmwareTargets> targets;

    SimulatedPeripheral* device(const char* id) const { return central->peripheral(QString::fromLatin1(id)); }
};

// A device with the given profile (name and options) and static services.
inline SimulatedDeviceConfig firmwareDevice(
    const char* id, const QString& profile, QJsonObject options = {}, int maxMtu = 247)
{
    SimulatedDeviceConfig config;
    config.id = QString::fromLatin1(id);
    config.maxMtu = maxMtu;
    config.packets.append(SimulatedPacket{});
    if (!profile.isEmpty())
        config.profiles.append(SimulatedProfileConfig{profile, std::move(options)});
    return config;
}

inline DfuTestRadio makeDfuTestRadio(QList<SimulatedDeviceConfig> devices, double timeScale = 0.05)
{
    SimulatedScenario scenario;
    scenario.timeScale = timeScale;
    scenario.devices = std::move(devices);
    auto registry = std::make_shared<SimulatedProfileRegistry>();
    auto targets = registerFirmwareProfiles(*registry);
    auto central = std::make_shared<RecordingRadio>(std::move(scenario), systemClock(), registry);
    return {central, targets};
}

} // namespace korvane::test
