#pragma once

#include <QJsonObject>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <optional>
#include <stdexcept>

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

// Thrown by a search with a MAC pattern that is not a valid regular expression.
class MacPatternError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A hardware definition's remote-identifier pattern (a Perl-compatible regular expression,
// case-sensitive), compiled once when it is made. A pattern that does not compile keeps its
// compile error, and every search throws it, as compiling the pattern at each search would.
// The engine bounds what a pattern can cost: nesting and repetition counts are limited when it is
// compiled, backtracking when it is searched (a search that exceeds the limit matches nothing).
class MacPattern {
public:
    explicit MacPattern(QString pattern);

    const QString& pattern() const { return m_pattern; }
    bool isValid() const { return m_error.isEmpty(); }
    // True when the pattern matches anywhere in `remoteId`. Throws MacPatternError when the
    // pattern is not a valid regular expression.
    bool search(const QString& remoteId) const;

    bool operator==(const MacPattern& other) const { return m_pattern == other.m_pattern; }

private:
    QString m_pattern;
    QRegularExpression m_regex;
    QString m_error; // empty when the pattern compiled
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
