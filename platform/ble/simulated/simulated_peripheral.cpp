/*
 * Turns one scenario device into a live virtual device: builds its GATT model from the
 * configuration, computes the scan results of an advertising round and tracks the link with its
 * subscriptions and MTU. Profiles installed later add to the same service list that discovery
 * describes. The link changes through bringLinkUp() and takeLinkDown(), which both count up a
 * generation number; delayed work remembers the number it started with and does nothing once the
 * link has changed.
 */
#include "platform/ble/simulated/simulated_peripheral.h"

#include "platform/ble/simulated/korvane_frame_encoder.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvane {

namespace {
    // A whole-number reading of the scenario as an int: any value the file holds, however large, is
    // saturated (the frame encoder then clamps it to its field); a reading that is not a number
    // (a triangle wave over an infinite span) is 0.
    int wholeReading(double value)
    {
        // NaN has to be caught first: std::clamp would hand it through unchanged, and converting
        // it to int is undefined.
        if (std::isnan(value))
            return 0;
        return int(std::clamp(value, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
    }

    QString characteristicKey(const BleUuid& service, const BleUuid& characteristic)
    {
        return service.toString() + u'/' + characteristic.toString();
    }
} // namespace

// The id is read from m_config, as the parameter has been moved from by then; this relies on
// m_config being declared before m_random. Mixing the id into the seed gives each device its own
// drift sequence.
SimulatedPeripheral::SimulatedPeripheral(
    SimulatedDeviceConfig config, double timeScale, std::uint32_t seed, QObject* parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_timeScale(timeScale)
    , m_random(seed ^ std::uint32_t(qHash(m_config.id)))
    , m_rssi(m_config.rssi)
{
    for (const SimulatedServiceConfig& serviceConfig : m_config.services) {
        SimulatedService& service = addService(serviceConfig.uuid, serviceConfig.primary);
        service.includedServices = serviceConfig.includedServices;
        for (const SimulatedCharacteristicConfig& entry : serviceConfig.characteristics) {
            SimulatedCharacteristic characteristic;
            characteristic.uuid = entry.uuid;
            characteristic.properties.uuid = entry.uuid;
            characteristic.properties.canRead = entry.read;
            characteristic.properties.canWrite = entry.write;
            characteristic.properties.canWriteWithoutResponse = entry.writeWithoutResponse;
            characteristic.properties.canNotify = entry.notify;
            characteristic.properties.canIndicate = entry.indicate;
            characteristic.value = entry.value;
            addCharacteristic(serviceConfig.uuid, std::move(characteristic));
        }
    }
    // Set directly rather than through bringLinkUp(), so no linkChanged is emitted and no
    // dropLinkAfterMs timer starts for this link. Profiles do not exist yet; installProfiles()
    // tells them of it.
    m_linkUp = m_config.faults.linkAlreadyUp;
}

SimulatedPeripheral::~SimulatedPeripheral() = default;

bool SimulatedPeripheral::isPresentAt(std::int64_t elapsedMs) const
{
    // The window includes its start and excludes its end: appearing at 1000 and vanishing at 5000
    // means present from 1000 to 4999.
    return !m_switchedOff && elapsedMs >= m_config.appearAtMs
        && (!m_config.vanishAtMs || elapsedMs < *m_config.vanishAtMs);
}

// The override outranks the scenario's reading and does not vary with time, except lifetime, to
// which payloadBytes() still adds the elapsed seconds.
void SimulatedPeripheral::setReading(const QString& field, double value) { m_readingOverrides.insert(field, value); }

void SimulatedPeripheral::setAdvertisingIntervalMs(int intervalMs)
{
    m_config.advertisingIntervalMs = std::max(20, intervalMs);
}

QByteArray SimulatedPeripheral::payloadBytes(const SimulatedPayload& payload, double elapsedSeconds) const
{
    if (payload.kind != SimulatedPayload::Kind::Korvane) {
        return payload.bytes;
    }
    auto value = [&](const char* name) -> double {
        const QString key = QString::fromLatin1(name);
        if (const auto it = m_readingOverrides.constFind(key); it != m_readingOverrides.constEnd())
            return *it;
        const auto reading = payload.readings.constFind(key);
        return reading == payload.readings.constEnd() ? 0.0 : reading->valueAt(elapsedSeconds);
    };
    KorvaneFrame frame;
    // Codes and counters are cut to whole numbers, measured values further down are rounded: 2.7
    // gives 2 for sw but 3 for lux.
    frame.hw = wholeReading(std::trunc(value("hw")));
    frame.sw = wholeReading(std::trunc(value("sw")));
    frame.lifetimeSeconds = wholeReading(std::trunc(value("lifetime") + elapsedSeconds));
    frame.power = value("power");
    frame.status = wholeReading(std::trunc(value("status")));
    frame.accelerationX = value("accelerationX");
    frame.accelerationY = value("accelerationY");
    frame.accelerationZ = value("accelerationZ");
    frame.hall = wholeReading(std::round(value("hall")));
    frame.lux = wholeReading(std::round(value("lux")));
    frame.humidity = value("humidity");
    frame.temp = value("temp");
    frame.co2 = wholeReading(std::round(value("co2")));
    return encodeKorvaneFrame(frame);
}

QList<BleScanResult> SimulatedPeripheral::advertisingRound(std::int64_t elapsedMs, std::int64_t timeStampMicros)
{
    if (m_config.rssiDrift > 0) {
        // One step per round, shared by its packets. bounded(5) gives 0 to 4, so the step is -2 to
        // 2, and the clamp keeps the walk near the configured strength: -65 with a drift of 3
        // stays within -68 and -62.
        const int step = int(m_random.bounded(5)) - 2;
        m_rssi = std::clamp(m_rssi + step, m_config.rssi - m_config.rssiDrift, m_config.rssi + m_config.rssiDrift);
    }
    const double elapsedSeconds = double(elapsedMs) / 1000.0;
    QList<BleScanResult> results;
    results.reserve(m_config.packets.size());
    for (const SimulatedPacket& packet : m_config.packets) {
        BleScanResult result;
        result.peripheral.remoteId = m_config.id;
        result.peripheral.platformName = packet.carriesName ? m_config.name : QString();
        for (const SimulatedPayload& payload : packet.manufacturerData) {
            result.advertisement.manufacturerData.insert(payload.company, payloadBytes(payload, elapsedSeconds));
        }
        // the scan response is received a little weaker or stronger, as on air
        result.rssi = packet.scanResponse ? m_rssi - 1 : m_rssi;
        result.timeStampMicros = timeStampMicros;
        result.packet = packet.scanResponse ? BlePacketKind::ScanResponse : BlePacketKind::Advertisement;
        results.append(std::move(result));
    }
    return results;
}

// Returns the existing service unchanged if the UUID is known, ignoring `primary`. The reference
// points into a vector, so adding another service may invalidate it.
SimulatedService& SimulatedPeripheral::addService(const BleUuid& uuid, bool primary)
{
    if (SimulatedService* existing = service(uuid)) {
        return *existing;
    }
    m_services.push_back(SimulatedService{uuid, primary, {}, {}});
    return m_services.back();
}

// Creates the service, as a primary one, when it is missing. A characteristic of the same UUID is
// replaced whole, handlers included, and keeps its place in the order.
SimulatedCharacteristic& SimulatedPeripheral::addCharacteristic(
    const BleUuid& serviceUuid, SimulatedCharacteristic characteristic)
{
    SimulatedService& owner = addService(serviceUuid);
    characteristic.properties.uuid = characteristic.uuid;
    for (SimulatedCharacteristic& existing : owner.characteristics) {
        if (existing.uuid == characteristic.uuid) {
            existing = std::move(characteristic);
            return existing;
        }
    }
    owner.characteristics.push_back(std::move(characteristic));
    return owner.characteristics.back();
}

SimulatedService* SimulatedPeripheral::service(const BleUuid& uuid)
{
    for (SimulatedService& candidate : m_services) {
        if (candidate.uuid == uuid)
            return &candidate;
    }
    return nullptr;
}

SimulatedCharacteristic* SimulatedPeripheral::characteristic(const BleUuid& serviceUuid, const BleUuid& uuid)
{
    SimulatedService* owner = service(serviceUuid);
    if (owner == nullptr)
        return nullptr;
    for (SimulatedCharacteristic& candidate : owner->characteristics) {
        if (candidate.uuid == uuid)
            return &candidate;
    }
    return nullptr;
}

// Recursion starts at depth 0 and stops descending at 4, so a service that includes itself appears
// five levels deep.
void SimulatedPeripheral::describeInto(BleService& out, const SimulatedService& service, int depth) const
{
    out.uuid = service.uuid;
    for (const SimulatedCharacteristic& characteristic : service.characteristics) {
        out.characteristics.append(characteristic.properties);
    }
    if (depth >= 4)
        return; // included services may refer to each other; keep the tree finite
    for (const BleUuid& includedUuid : service.includedServices) {
        for (const SimulatedService& candidate : m_services) {
            if (candidate.uuid == includedUuid) {
                BleService included;
                describeInto(included, candidate, depth + 1);
                out.includedServices.append(included);
                break;
            }
        }
    }
}

QList<BleService> SimulatedPeripheral::describeServices() const
{
    QList<BleService> result;
    for (const SimulatedService& service : m_services) {
        if (!service.primary)
            continue;
        BleService described;
        describeInto(described, service, 0);
        result.append(described);
    }
    return result;
}

// May be called again: profiles already created are skipped, while an unregistered name is not
// marked as installed and so is tried, and warned about, at the next call.
void SimulatedPeripheral::installProfiles(const SimulatedProfileRegistry& registry)
{
    for (const SimulatedProfileConfig& config : m_config.profiles) {
        if (m_installedProfiles.contains(config.name))
            continue;
        auto profile = registry.create(config.name, config.options);
        if (!profile) {
            qWarning().noquote() << "demo radio:" << m_config.id << "names the profile" << config.name
                                 << "which is not registered";
            continue;
        }
        profile->install(*this);
        // The link can be up before the profiles exist (linkAlreadyUp), and bringLinkUp() would
        // not call them for it again.
        if (m_linkUp)
            profile->linkUp(*this);
        m_installedProfiles.insert(config.name);
        m_profiles.push_back(std::move(profile));
    }
}

// A request for 517 with a maxMtu of 247 gives 247. std::clamp needs maxMtu to be at least 23,
// which the scenario reader enforces.
void SimulatedPeripheral::setMtu(int mtu) { m_mtu = std::clamp(mtu, 23, m_config.maxMtu); }

bool SimulatedPeripheral::isNotifying(const BleUuid& serviceUuid, const BleUuid& uuid) const
{
    return m_notifying.contains(characteristicKey(serviceUuid, uuid));
}

void SimulatedPeripheral::setNotifying(const BleUuid& serviceUuid, const BleUuid& uuid, bool on)
{
    if (on)
        m_notifying.insert(characteristicKey(serviceUuid, uuid));
    else
        m_notifying.remove(characteristicKey(serviceUuid, uuid));
}

// State is reset and the profiles are told before linkChanged is emitted, so a listener finds them
// ready.
void SimulatedPeripheral::bringLinkUp()
{
    if (m_linkUp)
        return;
    m_linkUp = true;
    m_mtu = 23;
    const int generation = ++m_linkGeneration;
    // A negative value means no drop; 0 drops the link at the next turn of the event loop.
    if (m_config.faults.dropLinkAfterMs >= 0) {
        after(m_config.faults.dropLinkAfterMs, [this, generation] {
            // A link taken down and brought up again has moved the number on by two (1 to 3), so
            // the old timer leaves the new link alone.
            if (m_linkGeneration == generation)
                takeLinkDown();
        });
    }
    for (auto& profile : m_profiles)
        profile->linkUp(*this);
    Q_EMIT linkChanged(true);
}

void SimulatedPeripheral::takeLinkDown()
{
    if (!m_linkUp)
        return;
    // Cleared before the profiles hear of it, so a notify() from their linkDown() is discarded.
    m_linkUp = false;
    ++m_linkGeneration;
    m_notifying.clear();
    m_mtu = 23;
    for (auto& profile : m_profiles)
        profile->linkDown(*this);
    Q_EMIT linkChanged(false);
}

void SimulatedPeripheral::notify(const BleUuid& serviceUuid, const BleUuid& uuid, const QByteArray& value)
{
    if (!m_linkUp || !isNotifying(serviceUuid, uuid) || m_config.faults.silentNotifications) {
        return;
    }
    // The conditions are tested again on delivery, since the link or the subscription may end
    // during the delay. The generation also stops a value sent on one link from arriving on the
    // next.
    const int generation = m_linkGeneration;
    after(m_config.latency.gattMs + m_config.faults.responseDelayMs, [this, generation, serviceUuid, uuid, value] {
        if (m_linkGeneration == generation && m_linkUp && isNotifying(serviceUuid, uuid)) {
            Q_EMIT notified(serviceUuid, uuid, value);
        }
    });
}

void SimulatedPeripheral::notifyNow(const BleUuid& serviceUuid, const BleUuid& uuid, const QByteArray& value)
{
    if (!m_linkUp || !isNotifying(serviceUuid, uuid) || m_config.faults.silentNotifications) {
        return;
    }
    Q_EMIT notified(serviceUuid, uuid, value);
}

std::chrono::milliseconds SimulatedPeripheral::scaled(int scenarioMs) const
{
    if (scenarioMs <= 0)
        return std::chrono::milliseconds(0);
    // A positive duration lasts at least 1 ms: at a time scale of 0.1, 50 becomes 5, while 3
    // rounds to 0 and is raised to 1.
    return std::chrono::milliseconds(std::max<std::int64_t>(1, std::llround(scenarioMs * m_timeScale)));
}

void SimulatedPeripheral::after(int scenarioMs, std::function<void()> action)
{
    QTimer::singleShot(scaled(scenarioMs), this, std::move(action));
}

} // namespace korvane
