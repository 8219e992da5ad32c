#pragma once

#include "app/features/device/data/decoder/field_map.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace korvane {

// A value of the wrong type met while reading a record from JSON or from a field map.
class JsonTypeError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The readings of one device; every field may be absent. JSON keys equal the field names.
struct SensorData {
    std::optional<std::chrono::microseconds> lifetime;
    std::optional<QString> mac;
    std::optional<double> temp;
    std::optional<std::int64_t> lux;
    std::optional<std::int64_t> hall;
    std::optional<double> humidity;
    std::optional<std::int64_t> co2;
    std::optional<double> accelerationX;
    std::optional<double> accelerationY;
    std::optional<double> accelerationZ;
    std::optional<bool> collision;
    std::optional<bool> input0;
    std::optional<bool> input1;
    std::optional<std::int64_t> hw;
    std::optional<std::int64_t> sw;
    std::optional<double> power;
    std::optional<std::int64_t> rssi;
    std::optional<bool> alarm1;
    std::optional<bool> alarm2;
    std::optional<std::int64_t> minor;
    std::optional<std::int64_t> major;
    std::optional<QString> uuid;
    std::optional<double> accuracy;

    // Reads the readings from a field map (the decoder's output or a JSON object's values).
    // Throws JsonTypeError when a value has the wrong type.
    static SensorData fromFieldMap(const FieldMap& fields);
    static SensorData fromJson(const QJsonObject& json);

    // All 23 keys in declaration order, absent readings as null, lifetime in microseconds.
    FieldMap toFieldMap() const;
    QJsonObject toJson() const;
    // the JSON object as compact text with its keys in declaration order
    QString toJsonText() const;
    // "SensorData(lifetime: …, mac: …, …)"
    QString toString() const;

    bool operator==(const SensorData&) const = default;
};

size_t qHash(const SensorData& data, size_t seed = 0);

// A JSON value (as QJsonDocument parses it) in field-map form: integers stay integers.
FieldValue fieldValueFromJson(const QJsonValue& value);
QJsonValue fieldValueToJson(const FieldValue& value);
// Compact JSON text of a field map, keys in the map's order.
QString fieldMapToJsonText(const FieldMap& fields);
// A text as a JSON string literal; one value as JSON text.
QString jsonQuoted(const QString& text);
QString fieldValueToJsonText(const FieldValue& value);

} // namespace korvane
