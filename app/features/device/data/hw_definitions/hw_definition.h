#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <regex>
#include <string>

namespace korvane {

// One sensor group's settings in a hardware definition.
struct SensorConfig {
    std::optional<bool> isVisible;

    bool operator==(const SensorConfig&) const = default;
    static SensorConfig fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    QString toString() const;
};

// Which sensor groups a hardware kind has, each with its settings. JSON keys are the member
// names, except `co2` whose key is "CO2".
struct ConfigurableSensors {
    std::optional<SensorConfig> lifetime;
    std::optional<SensorConfig> temperature;
    std::optional<SensorConfig> humidity;
    std::optional<SensorConfig> threeDOrientation;
    std::optional<SensorConfig> collision;
    std::optional<SensorConfig> hall;
    std::optional<SensorConfig> lux;
    std::optional<SensorConfig> co2;
    std::optional<SensorConfig> power;
    std::optional<SensorConfig> alarms;
    std::optional<SensorConfig> hw;
    std::optional<SensorConfig> sw;
    std::optional<SensorConfig> iBeacon;

    bool operator==(const ConfigurableSensors&) const = default;
    static ConfigurableSensors fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    QString toString() const;
};

// A hardware definition's remote-identifier pattern (ECMAScript, case-sensitive), compiled once
// when it is made. A pattern that does not compile keeps its compile error, and every search
// throws that error, as compiling the pattern at each search would.
class MacPattern {
public:
    explicit MacPattern(QString pattern);

    const QString& pattern() const { return m_pattern; }
    bool isValid() const { return !m_error; }
    // True when the pattern matches anywhere in `remoteId`. Throws std::regex_error when the
    // pattern is not a valid regular expression.
    bool search(const QString& remoteId) const;

    bool operator==(const MacPattern& other) const { return m_pattern == other.m_pattern; }

private:
    QString m_pattern;
    std::shared_ptr<const std::regex> m_regex;
    std::exception_ptr m_error;
};

// One known kind of hardware, as listed in the devices configuration asset. Every key is optional.
struct HWDefinition {
    std::optional<QString> type; // "host", "sensor" or something else
    std::optional<QString> deviceName; // display name
    std::optional<MacPattern> macPattern; // tested against the remote identifier
    std::optional<QList<int>> hwList; // hardware codes of the maker's frame
    std::optional<QString> bluetoothName; // platform name that identifies the hardware
    std::optional<ConfigurableSensors> sensors;

    bool operator==(const HWDefinition&) const = default;
    // Throws JsonTypeError when a value has the wrong type.
    static HWDefinition fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    QString toString() const;
};

size_t qHash(const SensorConfig& config, size_t seed = 0);
size_t qHash(const ConfigurableSensors& sensors, size_t seed = 0);
size_t qHash(const HWDefinition& definition, size_t seed = 0);

} // namespace korvane
