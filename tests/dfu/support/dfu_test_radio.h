#pragma once

#include "platform/ble/simulated/profiles/firmware_profiles.h"
#include "platform/ble/simulated/simulated_ble_central.h"
#include "tests/support/gate.h"
#include "tests/support/run_task.h"

#include <memory>

namespace korvane::test {

inline constexpr const char* kOtaDeviceId = "D4:3A:2C:A0:00:10";
inline constexpr const char* kNordicDeviceId = "D4:3A:2C:B0:00:20";
inline constexpr const char* kNordicBootloaderId = "D4:3A:2C:B0:00:21";

// The demo radio, noting every subscription a client asks for and counting the writes to one
// characteristic, of which it can hold those after the first few at a gate the test opens (an
// upload stopped in the middle without racing the clock).
class RecordingRadio final : public SimulatedBleCentral {
public:
    using SimulatedBleCentral::SimulatedBleCentral;

    // Writes to `characteristic` after the first `passing` wait at the returned gate.
    std::shared_ptr<Gate> holdWritesTo(const BleUuid& characteristic, int passing)
    {
        m_held = characteristic;
        m_passing = passing;
        m_gate = std::make_shared<Gate>();
        return m_gate;
    }
    // writes to the held characteristic so far (begun), and those waiting at the gate now
    int writesTo() const { return m_writes; }
    int waitingWrites() const { return m_waiting; }

    QCoro::Task<> write(const QString& remoteId, const BleUuid& service, const BleUuid& characteristic,
        const QByteArray& value, bool withResponse = true, Millis timeout = kDefaultGattTimeout) override
    {
        // copies: the caller's values need not outlive a wait at the gate
        const QString id = remoteId;
        const BleUuid serviceUuid = service;
        const BleUuid characteristicUuid = characteristic;
        const QByteArray bytes = value;
        if (m_gate && characteristicUuid == m_held && m_writes++ >= m_passing) {
            const std::shared_ptr<Gate> gate = m_gate;
            ++m_waiting;
            co_await gate->pass();
            --m_waiting;
        }
        co_await SimulatedBleCentral::write(id, serviceUuid, characteristicUuid, bytes, withResponse, timeout);
    }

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

private:
    std::shared_ptr<Gate> m_gate;
    BleUuid m_held;
    int m_passing = 0;
    int m_writes = 0;
    int m_waiting = 0;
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
