#pragma once

#include "platform/ble/ble_central.h"
#include "platform/ble/simulated/simulated_profile.h"
#include "platform/ble/simulated/simulated_scenario.h"

#include <QObject>
#include <QRandomGenerator>
#include <QSet>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace korvane {

// A GATT error a handler reports back to the central (e.g. a rejected write).
class SimulatedGattError : public std::runtime_error {
public:
    SimulatedGattError(int code, const QString& text)
        : std::runtime_error(text.toStdString())
        , m_code(code)
    {
    }
    int code() const { return m_code; }

private:
    int m_code;
};

// ATT error codes a handler may use.
namespace att {
    inline constexpr int kReadNotPermitted = 0x02;
    inline constexpr int kWriteNotPermitted = 0x03;
    inline constexpr int kInvalidAttributeLength = 0x0D;
    inline constexpr int kUnlikelyError = 0x0E;
    // the client configuration value asks for a mode the characteristic does not support
    inline constexpr int kCccdImproperlyConfigured = 0xFD;
} // namespace att

struct SimulatedCharacteristic {
    BleUuid uuid;
    BleCharacteristic properties; // what the device declares
    QByteArray value;
    // Gives the value read; when absent the stored value is given.
    std::function<QByteArray()> onRead;
    // Takes a written value; when absent the value is stored. Throw SimulatedGattError to reject it.
    std::function<void(const QByteArray& value, bool withResponse)> onWrite;
};

struct SimulatedService {
    BleUuid uuid;
    bool primary = true;
    std::vector<SimulatedCharacteristic> characteristics;
    // other services of the same device, by UUID
    QList<BleUuid> includedServices;
};

// One virtual device of the demo radio: what it advertises, its GATT model, its link and the
// faults scripted for it. Profiles extend the GATT model through addService() and the handlers.
class SimulatedPeripheral : public QObject {
    Q_OBJECT
public:
    SimulatedPeripheral(SimulatedDeviceConfig config, double timeScale, std::uint32_t seed, QObject* parent = nullptr);
    ~SimulatedPeripheral() override;

    const QString& remoteId() const { return m_config.id; }
    const SimulatedDeviceConfig& config() const { return m_config; }
    // scripted faults; tests and profiles may change them at any time
    SimulatedFaults& faults() { return m_config.faults; }

    // ---- advertising
    bool isPresentAt(std::int64_t elapsedMs) const;
    // A device restarting into another image (an application jumping to its bootloader, a
    // bootloader starting the new application) neither advertises nor accepts links at this
    // address until it is switched back on. Take the link down first.
    void setSwitchedOff(bool off) { m_switchedOff = off; }
    bool isSwitchedOff() const { return m_switchedOff; }
    // one scan result per packet, with readings as of `elapsedMs` since the radio started
    QList<BleScanResult> advertisingRound(std::int64_t elapsedMs, std::int64_t timeStampMicros);
    // sets a reading of the maker's frame (e.g. a new firmware version after an update)
    void setReading(const QString& field, double value);
    void setAdvertisingIntervalMs(int intervalMs);

    // ---- GATT model
    SimulatedService& addService(const BleUuid& uuid, bool primary = true);
    SimulatedCharacteristic& addCharacteristic(const BleUuid& service, SimulatedCharacteristic characteristic);
    SimulatedService* service(const BleUuid& uuid);
    SimulatedCharacteristic* characteristic(const BleUuid& service, const BleUuid& characteristic);
    // the model as the central reports it after a discovery (primary services, in order)
    QList<BleService> describeServices() const;
    // creates the named profiles that are registered and not yet created
    void installProfiles(const SimulatedProfileRegistry& registry);

    // ---- link
    bool isLinkUp() const { return m_linkUp; }
    int mtu() const { return m_mtu; }
    void setMtu(int mtu);
    bool isNotifying(const BleUuid& service, const BleUuid& characteristic) const;
    void setNotifying(const BleUuid& service, const BleUuid& characteristic, bool on);
    void bringLinkUp();
    // takes the link down (a disconnect or a drop); no effect when it is down
    void takeLinkDown();
    // Sends a notification to the central when the link is up and notifications are on
    // (after the GATT latency plus any scripted delay; never when notifications are silenced).
    void notify(const BleUuid& service, const BleUuid& characteristic, const QByteArray& value);
    // Sends a notification within the GATT exchange being handled (from a write handler: a
    // device that answers in the same connection event as its write response, ahead of it). The
    // central receives it at once, before that write's completion is reported and in the same
    // event-loop turn. Same conditions as notify().
    void notifyNow(const BleUuid& service, const BleUuid& characteristic, const QByteArray& value);

    // ---- time
    // a scenario duration in real time (scaled)
    std::chrono::milliseconds scaled(int scenarioMs) const;
    // runs `action` after a scenario duration, unless the device is gone by then
    void after(int scenarioMs, std::function<void()> action);

Q_SIGNALS:
    void linkChanged(bool up);
    void notified(const korvane::BleUuid& service, const korvane::BleUuid& characteristic, const QByteArray& value);

private:
    QByteArray payloadBytes(const SimulatedPayload& payload, double elapsedSeconds) const;
    void describeInto(BleService& out, const SimulatedService& service, int depth) const;

    SimulatedDeviceConfig m_config;
    double m_timeScale;
    QRandomGenerator m_random;
    int m_rssi;
    std::vector<SimulatedService> m_services;
    std::vector<std::unique_ptr<SimulatedProfile>> m_profiles;
    QSet<QString> m_installedProfiles;
    QHash<QString, double> m_readingOverrides;
    bool m_linkUp = false;
    bool m_switchedOff = false;
    int m_mtu = 23;
    QSet<QString> m_notifying;
    int m_linkGeneration = 0;
};

} // namespace korvane
