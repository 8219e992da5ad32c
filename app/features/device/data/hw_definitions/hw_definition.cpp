/*
 * Converts hardware definitions between JSON and typed values, and prints, hashes and
 * pattern-matches them. Reading goes through small helpers that treat a missing key and null alike
 * as absent and throw JsonTypeError for a value of the wrong type. The sensor groups are handled
 * by one table of member pointers and keys, which loading, saving, printing and hashing share. A
 * MAC pattern is compiled on construction, but a broken one is reported only when it is searched.
 */
#include "app/features/device/data/hw_definitions/hw_definition.h"

#include "app/features/device/domain/entities/sensor_data.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QStringList>

#include <cmath>

namespace korvane {

namespace {

    [[noreturn]] void typeError(const char* record, const QString& key, const char* expected)
    {
        // With record HWDefinition and key type, the message reads: HWDefinition: "type" is not a
        // text. Callers continue without a return after this call, so it must never come back.
        throw JsonTypeError(QStringLiteral("%1: \"%2\" is not %3")
                                .arg(QLatin1String(record), key, QLatin1String(expected))
                                .toStdString());
    }

    std::optional<QString> readText(const char* record, const QJsonObject& json, const QString& key)
    {
        const QJsonValue value = json.value(key);
        // Only a missing key or null means absent; a number, for example, throws instead of being
        // converted to text.
        if (value.isUndefined() || value.isNull()) {
            return std::nullopt;
        }
        if (!value.isString()) {
            typeError(record, key, "a text");
        }
        return value.toString();
    }

    std::optional<QJsonObject> readObject(const char* record, const QJsonObject& json, const QString& key)
    {
        const QJsonValue value = json.value(key);
        if (value.isUndefined() || value.isNull()) {
            return std::nullopt;
        }
        if (!value.isObject()) {
            typeError(record, key, "an object");
        }
        return value.toObject();
    }

    std::optional<QList<int>> readCodes(const char* record, const QJsonObject& json, const QString& key)
    {
        const QJsonValue value = json.value(key);
        if (value.isUndefined() || value.isNull()) {
            return std::nullopt;
        }
        if (!value.isArray()) {
            typeError(record, key, "an array");
        }
        QList<int> codes;
        for (const QJsonValue element : value.toArray()) {
            if (!element.isDouble()) {
                typeError(record, key, "an array of numbers");
            }
            // Fractions are cut towards zero before the range test, so 12.7 becomes 12 and
            // 2147483647.9 still fits. The test has to come before the cast below, because
            // converting a double outside the int range is undefined behaviour.
            const double truncated = std::trunc(element.toDouble());
            if (!std::isfinite(truncated) || truncated < -2147483648.0 || truncated > 2147483647.0) {
                typeError(record, key, "an array of numbers in range");
            }
            codes.append(int(truncated));
        }
        return codes;
    }

    // Gives the printed form of an optional value for the toString() methods. Types without a
    // branch of their own fall through to their toString() member, so a new member type needs
    // either that method or a new branch.
    template <typename T> QString text(const std::optional<T>& value)
    {
        if (!value) {
            return QStringLiteral("null");
        }
        if constexpr (std::is_same_v<T, QString>) {
            return *value;
        } else if constexpr (std::is_same_v<T, bool>) {
            return *value ? QStringLiteral("true") : QStringLiteral("false");
        } else if constexpr (std::is_same_v<T, MacPattern>) {
            return value->pattern();
        } else if constexpr (std::is_same_v<T, QList<int>>) {
            QStringList numbers;
            for (const int code : *value) {
                numbers << QString::number(code);
            }
            return QLatin1Char('[') + numbers.join(QStringLiteral(", ")) + QLatin1Char(']');
        } else {
            return value->toString();
        }
    }

    // the 13 groups of ConfigurableSensors with their JSON keys, in declaration order
    struct SensorGroupKey {
        // A pointer to member lets one loop reach the same group in any ConfigurableSensors
        // object.
        std::optional<SensorConfig> ConfigurableSensors::*member;
        const char* key;
    };
    // A group missing from this table would still take part in operator==, but would be neither
    // read, written, printed nor hashed. The order decides the order of toString() and the order
    // in which groups enter the hash.
    constexpr SensorGroupKey kSensorGroupKeys[] = {
        {&ConfigurableSensors::lifetime, "lifetime"},
        {&ConfigurableSensors::temperature, "temperature"},
        {&ConfigurableSensors::humidity, "humidity"},
        {&ConfigurableSensors::threeDOrientation, "threeDOrientation"},
        {&ConfigurableSensors::collision, "collision"},
        {&ConfigurableSensors::hall, "hall"},
        {&ConfigurableSensors::lux, "lux"},
        {&ConfigurableSensors::co2, "CO2"},
        {&ConfigurableSensors::power, "power"},
        {&ConfigurableSensors::alarms, "alarms"},
        {&ConfigurableSensors::hw, "hw"},
        {&ConfigurableSensors::sw, "sw"},
        {&ConfigurableSensors::iBeacon, "iBeacon"},
    };

} // namespace

SensorConfig SensorConfig::fromJson(const QJsonObject& json)
{
    const QJsonValue value = json.value(QStringLiteral("isVisible"));
    SensorConfig config;
    if (value.isBool()) {
        // Stays unset when the key is missing or null, so "not stated" remains distinct from an
        // explicit false.
        config.isVisible = value.toBool();
    } else if (!value.isUndefined() && !value.isNull()) {
        typeError("SensorConfig", QStringLiteral("isVisible"), "a boolean");
    }
    return config;
}

QJsonObject SensorConfig::toJson() const
{
    return QJsonObject{
        {QStringLiteral("isVisible"), isVisible ? QJsonValue(*isVisible) : QJsonValue(QJsonValue::Null)}};
}

QString SensorConfig::toString() const { return QStringLiteral("SensorConfig(isVisible: %1)").arg(text(isVisible)); }

ConfigurableSensors ConfigurableSensors::fromJson(const QJsonObject& json)
{
    ConfigurableSensors sensors;
    for (const auto& group : kSensorGroupKeys) {
        // A key holding an empty object still makes the group present, with its visibility unset;
        // that differs from a missing group. Keys outside the table are ignored.
        if (const auto entry = readObject("ConfigurableSensors", json, QLatin1String(group.key))) {
            sensors.*group.member = SensorConfig::fromJson(*entry);
        }
    }
    return sensors;
}

QJsonObject ConfigurableSensors::toJson() const
{
    QJsonObject json;
    for (const auto& group : kSensorGroupKeys) {
        const auto& entry = this->*group.member;
        // Absent groups are written as null rather than left out, so the object has a key for
        // every table row; fromJson() reads the null back as absent.
        json.insert(QLatin1String(group.key), entry ? QJsonValue(entry->toJson()) : QJsonValue(QJsonValue::Null));
    }
    return json;
}

QString ConfigurableSensors::toString() const
{
    QStringList parts;
    for (const auto& group : kSensorGroupKeys) {
        parts << QLatin1String(group.key) + QStringLiteral(": ") + text(this->*group.member);
    }
    return QStringLiteral("ConfigurableSensors(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The expression is built from the member, not from the parameter, which has already been moved
// from. This relies on m_pattern being declared before m_regex in the class, as members are
// initialised in declaration order.
MacPattern::MacPattern(QString pattern)
    : m_pattern(std::move(pattern))
    , m_regex(m_pattern)
{
    if (!m_regex.isValid()) {
        // The error is kept instead of thrown, so a definition with a broken pattern can still be
        // loaded, compared and saved.
        m_error = QStringLiteral("Invalid MAC pattern \"%1\": %2 at offset %3")
                      .arg(m_pattern, m_regex.errorString())
                      .arg(m_regex.patternErrorOffset());
        return;
    }
    // Compiles the pattern now instead of during the first searches.
    m_regex.optimize();
}

bool MacPattern::search(const QString& remoteId) const
{
    if (!m_error.isEmpty()) {
        throw MacPatternError(m_error.toStdString());
    }
    // An empty pattern is valid and matches every identifier.
    return m_regex.match(remoteId).hasMatch();
}

// Builds a definition key by key; the first wrongly typed value throws out of the function, so a
// partly read definition never reaches the caller.
HWDefinition HWDefinition::fromJson(const QJsonObject& json)
{
    HWDefinition definition;
    definition.type = readText("HWDefinition", json, QStringLiteral("type"));
    definition.deviceName = readText("HWDefinition", json, QStringLiteral("deviceName"));
    // An empty text still makes a pattern; only a missing key or null leaves it absent.
    if (auto pattern = readText("HWDefinition", json, QStringLiteral("macPattern"))) {
        definition.macPattern = MacPattern(std::move(*pattern));
    }
    definition.hwList = readCodes("HWDefinition", json, QStringLiteral("hwList"));
    definition.bluetoothName = readText("HWDefinition", json, QStringLiteral("bluetoothName"));
    if (const auto sensors = readObject("HWDefinition", json, QStringLiteral("sensors"))) {
        definition.sensors = ConfigurableSensors::fromJson(*sensors);
    }
    return definition;
}

QJsonObject HWDefinition::toJson() const
{
    const auto orNull
        = [](const std::optional<QString>& value) { return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null); };
    QJsonObject json;
    json.insert(QStringLiteral("type"), orNull(type));
    json.insert(QStringLiteral("deviceName"), orNull(deviceName));
    json.insert(
        QStringLiteral("macPattern"), macPattern ? QJsonValue(macPattern->pattern()) : QJsonValue(QJsonValue::Null));
    // An empty list is written as [] and an absent one as null, so the two stay distinct when read
    // back.
    if (hwList) {
        QJsonArray codes;
        for (const int code : *hwList) {
            codes.append(code);
        }
        json.insert(QStringLiteral("hwList"), codes);
    } else {
        json.insert(QStringLiteral("hwList"), QJsonValue(QJsonValue::Null));
    }
    json.insert(QStringLiteral("bluetoothName"), orNull(bluetoothName));
    json.insert(QStringLiteral("sensors"), sensors ? QJsonValue(sensors->toJson()) : QJsonValue(QJsonValue::Null));
    return json;
}

QString HWDefinition::toString() const
{
    // One arg() call fills all six places in a single pass, so a percent sign followed by a digit
    // in a name or pattern is not replaced by a later value.
    return QStringLiteral(
        "HWDefinition(type: %1, deviceName: %2, macPattern: %3, hwList: %4, bluetoothName: %5, sensors: %6)")
        .arg(text(type), text(deviceName), text(macPattern), text(hwList), text(bluetoothName), text(sensors));
}

size_t qHash(const SensorConfig& config, size_t seed)
{
    // Presence is hashed next to the value, because unset and false are unequal under operator==
    // but would otherwise look the same here.
    return qHashMulti(seed, config.isVisible.has_value(), config.isVisible.value_or(false));
}

size_t qHash(const ConfigurableSensors& sensors, size_t seed)
{
    for (const auto& group : kSensorGroupKeys) {
        const auto& entry = sensors.*group.member;
        // Each group's result seeds the next one, so the same setting in two different groups
        // gives different hashes in general.
        seed = qHashMulti(seed, entry.has_value(), entry ? qHash(*entry) : size_t(0));
    }
    return seed;
}

size_t qHash(const HWDefinition& d, size_t seed)
{
    // The added 1 keeps a present value whose hash is 0 apart from an absent one, which
    // contributes 0.
    const auto optionalText = [](const std::optional<QString>& value) { return value ? qHash(*value) + 1 : size_t(0); };
    return qHashMulti(seed, optionalText(d.type), optionalText(d.deviceName),
        d.macPattern ? qHash(d.macPattern->pattern()) + 1 : size_t(0),
        d.hwList ? qHashRange(d.hwList->begin(), d.hwList->end()) + 1 : size_t(0), optionalText(d.bluetoothName),
        d.sensors ? qHash(*d.sensors) + 1 : size_t(0));
}

} // namespace korvane
