#pragma once

#include "app/features/host_device_data_bus/domain/bda.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace korvane {

// The gateway's field-bus protocol; the index of each value is its wire code.
enum class HostDeviceMode { lls = 0, modbus = 1 };

inline constexpr int kHostDeviceModeCount = 2;

// "lls", "modbus"
QString hostDeviceModeName(HostDeviceMode mode);
// "HostDeviceMode.lls", "HostDeviceMode.modbus"
QString toString(HostDeviceMode mode);
// the mode of a wire code; absent for any code but 0 and 1
std::optional<HostDeviceMode> hostDeviceModeFromIndex(int index);
// the mode of its name ("lls", "modbus"); absent for any other text
std::optional<HostDeviceMode> hostDeviceModeFromName(const QString& name);

// The gateway's field-bus settings.
struct HostDeviceSettings {
    std::int64_t baudRate = 0;
    HostDeviceMode mode = HostDeviceMode::lls;
    int slaveId = 0;

    bool operator==(const HostDeviceSettings&) const = default;

    // "HostDeviceSettings(baudRate: 115200, mode: HostDeviceMode.modbus, slaveId: 1)"
    QString toString() const;
    // {"baudRate": 115200, "mode": "modbus", "slaveId": 1}
    QJsonObject toJson() const;
    // Throws std::invalid_argument naming the key that is missing or of the wrong kind.
    static HostDeviceSettings fromJson(const QJsonObject& json);
};

size_t qHash(const HostDeviceSettings& settings, size_t seed = 0);

// What the gateway holds: its settings and the sensors bound to it, in the gateway's order.
class HostDeviceState {
public:
    HostDeviceState() = default;
    HostDeviceState(HostDeviceSettings settings, QList<Bda> boundedDevices)
        : m_settings(settings)
        , m_boundedDevices(std::move(boundedDevices))
    {
    }

    const HostDeviceSettings& settings() const { return m_settings; }
    const QList<Bda>& boundedDevices() const { return m_boundedDevices; }

    HostDeviceState withSettings(HostDeviceSettings settings) const { return {settings, m_boundedDevices}; }
    HostDeviceState withBoundedDevices(QList<Bda> devices) const { return {m_settings, std::move(devices)}; }

    bool operator==(const HostDeviceState& other) const = default;

    // "HostDeviceState(settings: HostDeviceSettings(…), boundedDevices: [Bda(…), Bda(…)])"
    QString toString() const;
    // {"settings": {…}, "boundedDevices": ["11:22:33:44:55:66", …]}
    QJsonObject toJson() const;

private:
    HostDeviceSettings m_settings;
    QList<Bda> m_boundedDevices;
};

size_t qHash(const HostDeviceState& state, size_t seed = 0);

} // namespace korvane
