/*
 * Rebuilds a device's key from JSON and gives the fixed texts for its kind and its description.
 */
#include "app/features/device/domain/entities/device.h"

namespace korvane {

DeviceKey DeviceKey::fromJson(const QJsonObject& json)
{
    const QJsonValue value = json.value(QStringLiteral("str"));
    if (!value.isString()) {
        // A missing "str" reads as undefined and lands here too, so no device gets an empty key by
        // accident.
        throw JsonTypeError("DeviceKey: \"str\" is not a text");
    }
    return DeviceKey{value.toString()};
}

QString Device::kindName() const
{
    switch (m_kind) {
    case DeviceKind::Telemetry:
        return QStringLiteral("TelemetryDevice");
    case DeviceKind::Host:
        return QStringLiteral("HostDevice");
    case DeviceKind::Unknown:
        break;
    }
    return QStringLiteral("UnknownDevice");
}

QString Device::kindTag() const
{
    switch (m_kind) {
    case DeviceKind::Telemetry:
        return QStringLiteral("sensor");
    case DeviceKind::Host:
        return QStringLiteral("host");
    case DeviceKind::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

QString Device::toString() const
{
    // One arg() call with all four texts fills them in a single pass, so a device name containing
    // "%4" stays as it is.
    return QStringLiteral("%1(key: %2, deviceName: %3, sensorData: %4)")
        .arg(kindName(), m_key.str, m_metrics->deviceName.value_or(QStringLiteral("null")),
            m_metrics->sensorData.toString());
}

} // namespace korvane
