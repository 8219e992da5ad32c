#pragma once

#include "app/features/device/domain/entities/device.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace korvane {

// A Device as a navigation value: what the connect page hands to the settings pages and what
// "/deviceSetting/dfu" receives as its extra value (QVariant::fromValue<Device>).
QVariant deviceValue(const Device& device);
// The Device held by such a value; none for anything else.
std::optional<Device> deviceFromValue(const QVariant& value);

// What the views show of one device given as a navigation value:
//   DeviceInfo { id: info; device: page.device }   …   info.deviceKey, info.hw
// Readings the device does not report are undefined.
class DeviceInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant device READ device WRITE setDevice NOTIFY deviceChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY deviceChanged)
    Q_PROPERTY(QString deviceKey READ deviceKey NOTIFY deviceChanged)
    // "sensor", "host" or "unknown"; empty without a device
    Q_PROPERTY(QString kind READ kind NOTIFY deviceChanged)
    Q_PROPERTY(QVariant hw READ hw NOTIFY deviceChanged)
    Q_PROPERTY(QVariant sw READ sw NOTIFY deviceChanged)
    Q_PROPERTY(QVariant minor READ minor NOTIFY deviceChanged)
    Q_PROPERTY(QVariant major READ major NOTIFY deviceChanged)
public:
    using QObject::QObject;

    QVariant device() const { return m_value; }
    void setDevice(const QVariant& value);
    bool valid() const { return m_device.has_value(); }
    QString deviceKey() const { return m_device ? m_device->key().str : QString(); }
    QString kind() const { return m_device ? m_device->kindTag() : QString(); }
    QVariant hw() const { return reading(&SensorData::hw); }
    QVariant sw() const { return reading(&SensorData::sw); }
    QVariant minor() const { return reading(&SensorData::minor); }
    QVariant major() const { return reading(&SensorData::major); }

Q_SIGNALS:
    void deviceChanged();

private:
    QVariant reading(std::optional<std::int64_t> SensorData::*field) const;

    QVariant m_value;
    std::optional<Device> m_device;
};

} // namespace korvane
