#pragma once

#include "app/features/device/domain/entities/sensor_data.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace korvane {

// The identity of a device: the remote identifier text (its Bluetooth address text). It is the
// route parameter "id", the record key of the user data and the scanner's lookup key.
struct DeviceKey {
    QString str;

    bool operator==(const DeviceKey&) const = default;
    QJsonObject toJson() const { return QJsonObject{{QStringLiteral("str"), str}}; }
    static DeviceKey fromJson(const QJsonObject& json);
    QString toString() const { return QStringLiteral("DeviceKey(str: %1)").arg(str); }
};

inline size_t qHash(const DeviceKey& key, size_t seed = 0) { return qHash(key.str, seed); }

// What the last scan result said about a device.
struct Metrics {
    SensorData sensorData;
    // the matching hardware definition's display name; none without a definition
    std::optional<QString> deviceName;
    // when the radio received the advertisement: microseconds since the Unix epoch
    std::int64_t timeStampMicros = 0;

    QDateTime timeStamp() const { return QDateTime::fromMSecsSinceEpoch(timeStampMicros / 1000); }
    bool operator==(const Metrics&) const = default;
};

enum class DeviceKind { Telemetry, Host, Unknown };

// One discovered peripheral. Equal devices are of the same kind with the same key; the metrics
// take no part in equality or hash. The kinds are TelemetryDevice, HostDevice and UnknownDevice.
// A device is immutable: copies share one set of metrics, so handing lists of devices along the
// pipeline (mixer, display order, state, model, history) copies no readings.
class Device {
public:
    DeviceKind kind() const { return m_kind; }
    const DeviceKey& key() const { return m_key; }
    const Metrics& metrics() const { return *m_metrics; }
    // whether both devices hold the very same metrics (copies of one device do): equal metrics
    // without comparing them
    bool sharesMetricsWith(const Device& other) const { return m_metrics == other.m_metrics; }

    // copies only (a move is a copy): a device never is without its metrics
    Device(const Device&) = default;
    Device& operator=(const Device&) = default;

    bool isTelemetry() const { return m_kind == DeviceKind::Telemetry; }
    bool isHost() const { return m_kind == DeviceKind::Host; }
    bool isUnknown() const { return m_kind == DeviceKind::Unknown; }

    // "TelemetryDevice", "HostDevice" or "UnknownDevice"
    QString kindName() const;
    // "sensor", "host" or "unknown"
    QString kindTag() const;
    // "HostDevice(key: AA:BB:…, deviceName: …)"
    QString toString() const;

    bool operator==(const Device& other) const { return m_kind == other.m_kind && m_key == other.m_key; }

protected:
    Device(DeviceKind kind, DeviceKey key, Metrics metrics)
        : m_kind(kind)
        , m_key(std::move(key))
        , m_metrics(std::make_shared<const Metrics>(std::move(metrics)))
    {
    }

private:
    DeviceKind m_kind;
    DeviceKey m_key;
    std::shared_ptr<const Metrics> m_metrics;
};

// A battery sensor (hardware definition of type "sensor").
class TelemetryDevice final : public Device {
public:
    TelemetryDevice(DeviceKey key, Metrics metrics)
        : Device(DeviceKind::Telemetry, std::move(key), std::move(metrics))
    {
    }
};

// A host gateway (hardware definition of type "host").
class HostDevice final : public Device {
public:
    HostDevice(DeviceKey key, Metrics metrics)
        : Device(DeviceKind::Host, std::move(key), std::move(metrics))
    {
    }
};

// A peripheral without a hardware definition, or whose definition has no known type.
class UnknownDevice final : public Device {
public:
    UnknownDevice(DeviceKey key, Metrics metrics)
        : Device(DeviceKind::Unknown, std::move(key), std::move(metrics))
    {
    }
};

inline size_t qHash(const Device& device, size_t seed = 0)
{
    return qHashMulti(seed, int(device.kind()), device.key().str);
}

} // namespace korvane

template <> struct std::hash<korvane::DeviceKey> {
    size_t operator()(const korvane::DeviceKey& key) const noexcept { return qHash(key.str); }
};
