/*
 * Converts a Device to and from a QVariant and serves single readings of it to the views.
 */
#include "app/features/connect/presentation/device_info.h"

namespace korvane {

QVariant deviceValue(const Device& device) { return QVariant::fromValue(device); }

std::optional<Device> deviceFromValue(const QVariant& value)
{
    // The exact type is required, with no conversion, which is what makes the cast below valid.
    if (value.metaType() != QMetaType::fromType<Device>()) {
        return std::nullopt;
    }
    return *static_cast<const Device*>(value.constData());
}

void DeviceInfo::setDevice(const QVariant& value)
{
    m_value = value;
    m_device = deviceFromValue(value);
    Q_EMIT deviceChanged();
}

QVariant DeviceInfo::reading(std::optional<std::int64_t> SensorData::*field) const
{
    if (!m_device) {
        return {};
    }
    const auto& value = m_device->metrics().sensorData.*field;
    // A reported 0 stays 0; only a missing reading becomes undefined.
    return value ? QVariant(qlonglong(*value)) : QVariant();
}

} // namespace korvane
