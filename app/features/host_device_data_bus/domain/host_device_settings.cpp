/*
 * Turns the gateway's settings and whole state into text, JSON and hash values, and reads settings
 * back from JSON. The names given by hostDeviceModeName are shared by the debug text, the JSON
 * output and the lookup by name, so what toJson writes as a mode is what fromJson accepts. Reading
 * stops at the first key that does not fit and throws, so no half-filled settings are returned.
 */
#include "app/features/host_device_data_bus/domain/host_device_settings.h"

#include <QHash>
#include <QJsonArray>
#include <QStringList>

#include <stdexcept>

namespace korvane {

QString hostDeviceModeName(HostDeviceMode mode)
{
    return mode == HostDeviceMode::modbus ? QStringLiteral("modbus") : QStringLiteral("lls");
}

QString toString(HostDeviceMode mode) { return QStringLiteral("HostDeviceMode.") + hostDeviceModeName(mode); }

std::optional<HostDeviceMode> hostDeviceModeFromIndex(int index)
{
    // Checked before the cast: a code of 2 would otherwise become a value outside the enum, which
    // hostDeviceModeName would still call "lls".
    if (index < 0 || index >= kHostDeviceModeCount) {
        return std::nullopt;
    }
    return HostDeviceMode(index);
}

std::optional<HostDeviceMode> hostDeviceModeFromName(const QString& name)
{
    for (int index = 0; index < kHostDeviceModeCount; ++index) {
        // Compares with the generated names, so there is no second table to keep in step. The
        // match is case sensitive: "Modbus" gives no mode.
        if (hostDeviceModeName(HostDeviceMode(index)) == name) {
            return HostDeviceMode(index);
        }
    }
    return std::nullopt;
}

QString HostDeviceSettings::toString() const
{
    return QStringLiteral("HostDeviceSettings(baudRate: %1, mode: %2, slaveId: %3)")
        .arg(baudRate)
        .arg(korvane::toString(mode))
        .arg(slaveId);
}

QJsonObject HostDeviceSettings::toJson() const
{
    // The cast selects QJsonValue's qint64 constructor; where std::int64_t is a plain long the
    // choice would be ambiguous.
    return QJsonObject{{QStringLiteral("baudRate"), qint64(baudRate)},
        {QStringLiteral("mode"), hostDeviceModeName(mode)}, {QStringLiteral("slaveId"), slaveId}};
}

HostDeviceSettings HostDeviceSettings::fromJson(const QJsonObject& json)
{
    const auto wholeNumber = [&json](const char* key) {
        const QJsonValue value = json.value(QLatin1String(key));
        const double number = value.toDouble(-1.0);
        // The -1.0 default is itself whole, so it is isDouble() that rejects a missing key or a
        // text, while a real -1 passes. The round trip through qint64 rejects fractions: 9600.5
        // becomes 9600 and no longer matches.
        if (!value.isDouble() || number != double(qint64(number))) {
            throw std::invalid_argument(QStringLiteral("HostDeviceSettings: \"%1\" must be a whole number")
                                            .arg(QLatin1String(key))
                                            .toStdString());
        }
        return qint64(number);
    };
    HostDeviceSettings settings;
    settings.baudRate = wholeNumber("baudRate");
    // A missing or non-text value reads as an empty string, which names no mode, so it ends in the
    // same error as an unknown name.
    const auto mode = hostDeviceModeFromName(json.value(QStringLiteral("mode")).toString());
    if (!mode) {
        throw std::invalid_argument("HostDeviceSettings: \"mode\" must be \"lls\" or \"modbus\"");
    }
    settings.mode = *mode;
    settings.slaveId = int(wholeNumber("slaveId"));
    return settings;
}

size_t qHash(const HostDeviceSettings& settings, size_t seed)
{
    // Covers the same three fields as operator==; a new field that is compared should be hashed
    // here too.
    return qHashMulti(seed, settings.baudRate, int(settings.mode), settings.slaveId);
}

QString HostDeviceState::toString() const
{
    QStringList devices;
    for (const Bda& bda : m_boundedDevices) {
        devices << bda.toString();
    }
    return QStringLiteral("HostDeviceState(settings: %1, boundedDevices: [%2])")
        .arg(m_settings.toString(), devices.join(QStringLiteral(", ")));
}

QJsonObject HostDeviceState::toJson() const
{
    QJsonArray devices;
    for (const Bda& bda : m_boundedDevices) {
        devices.append(bda.toMac());
    }
    return QJsonObject{{QStringLiteral("settings"), m_settings.toJson()}, {QStringLiteral("boundedDevices"), devices}};
}

size_t qHash(const HostDeviceState& state, size_t seed)
{
    const auto& devices = state.boundedDevices();
    // The list is hashed in sequence because operator== also treats a different order of sensors
    // as a different state.
    return qHashMulti(seed, state.settings(), qHashRange(devices.cbegin(), devices.cend()));
}

} // namespace korvane
