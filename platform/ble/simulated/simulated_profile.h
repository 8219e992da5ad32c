#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace korvane {

class SimulatedPeripheral;

// The behaviour of one kind of virtual device on its GATT link (the sensor's interval, the host
// gateway's request/response exchange, a firmware-update service …). A scenario device names its
// profiles; each is created for the device on first use and lives as long as the device.
class SimulatedProfile {
public:
    virtual ~SimulatedProfile() = default;
    // Adds the profile's services, characteristics and handlers to the device's GATT model.
    virtual void install(SimulatedPeripheral& device) = 0;
    // Called when the link comes up and when it goes down (also when it drops).
    virtual void linkUp(SimulatedPeripheral& /*device*/) {}
    virtual void linkDown(SimulatedPeripheral& /*device*/) {}
};

// Makes a profile from the options written beside its name in the scenario.
using SimulatedProfileFactory = std::function<std::unique_ptr<SimulatedProfile>(const QJsonObject& options)>;

// Profiles by name. Each feature registers its profiles (from its own files) before the demo
// radio's devices are first connected; registering a name again replaces the earlier factory.
class SimulatedProfileRegistry {
public:
    void add(const QString& name, SimulatedProfileFactory factory) { m_factories.insert(name, std::move(factory)); }
    bool contains(const QString& name) const { return m_factories.contains(name); }
    QStringList names() const { return m_factories.keys(); }
    // nullptr when no profile of that name is registered
    std::unique_ptr<SimulatedProfile> create(const QString& name, const QJsonObject& options) const
    {
        const auto it = m_factories.constFind(name);
        return it == m_factories.constEnd() ? nullptr : (*it)(options);
    }

private:
    QHash<QString, SimulatedProfileFactory> m_factories;
};

// The registry the demo radio uses unless it is given another one.
std::shared_ptr<SimulatedProfileRegistry> simulatedProfiles();

} // namespace korvane
