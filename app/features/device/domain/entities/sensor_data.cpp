/*
 * Converts one device's readings between the typed record, a field map, JSON and text. The field
 * map is the hub: JSON input is first turned into a map and then read by fromFieldMap, while
 * toJson, toJsonText and toString all walk the map that toFieldMap builds. An absent reading
 * travels as monostate in the map and as null in JSON. A value of the wrong type throws
 * JsonTypeError, except for the two inputs, which turn into none. Field names are spelled out
 * separately for reading and writing, so both spellings must stay equal.
 */
#include "app/features/device/domain/entities/sensor_data.h"

#include <QLocale>

#include <cmath>

namespace korvane {

namespace {

    // Being noreturn lets the readers below end in a call to this without a return value of their
    // own.
    [[noreturn]] void typeError(QStringView key, const char* expected)
    {
        throw JsonTypeError(
            QStringLiteral("SensorData: \"%1\" is not %2").arg(key).arg(QLatin1String(expected)).toStdString());
    }

    // a number truncated towards zero; a real outside the 64-bit range is a type error
    std::optional<std::int64_t> readInteger(const FieldMap& fields, QStringView key)
    {
        const FieldValue* value = fields.find(key);
        // A missing key and an explicit null mean the same: the reading is absent, which is no
        // error.
        if (!value || std::holds_alternative<std::monostate>(*value)) {
            return std::nullopt;
        }
        if (const auto* integer = std::get_if<std::int64_t>(value)) {
            return *integer;
        }
        if (const auto* real = std::get_if<double>(value)) {
            const double truncated = std::trunc(*real);
            // Converting a double outside the 64-bit range is undefined behaviour, so the bounds
            // sit slightly inside the limit of about 9.223e18. Infinities and NaN fail isfinite.
            // For example -2.9 gives -2, while 1e19 goes on to the type error.
            if (std::isfinite(truncated) && truncated >= -9.2e18 && truncated <= 9.2e18) {
                return std::int64_t(truncated);
            }
            typeError(key, "an integer in range");
        }
        typeError(key, "a number");
    }

    std::optional<double> readReal(const FieldMap& fields, QStringView key)
    {
        const FieldValue* value = fields.find(key);
        if (!value || std::holds_alternative<std::monostate>(*value)) {
            return std::nullopt;
        }
        // A whole number arrives from JSON as an integer, so a temperature of 21 must be accepted
        // here and becomes 21.0. Above 2^53 the conversion may round.
        if (const auto* integer = std::get_if<std::int64_t>(value)) {
            return double(*integer);
        }
        if (const auto* real = std::get_if<double>(value)) {
            return *real;
        }
        typeError(key, "a number");
    }

    // Takes texts only and converts nothing: a number stored under "mac" throws.
    std::optional<QString> readText(const FieldMap& fields, QStringView key)
    {
        const FieldValue* value = fields.find(key);
        if (!value || std::holds_alternative<std::monostate>(*value)) {
            return std::nullopt;
        }
        if (const auto* text = std::get_if<QString>(value)) {
            return *text;
        }
        typeError(key, "a text");
    }

    // Strict, unlike readInput: an integer 1 is a type error here.
    std::optional<bool> readFlag(const FieldMap& fields, QStringView key)
    {
        const FieldValue* value = fields.find(key);
        if (!value || std::holds_alternative<std::monostate>(*value)) {
            return std::nullopt;
        }
        if (const auto* flag = std::get_if<bool>(value)) {
            return *flag;
        }
        typeError(key, "a boolean");
    }

    // inputs: a flag as it is, an integer 1 → true and any other integer → false, else none
    std::optional<bool> readInput(const FieldMap& fields, QStringView key)
    {
        const FieldValue* value = fields.find(key);
        // Null needs no test of its own, because it matches neither alternative below and reaches
        // the final return.
        if (!value) {
            return std::nullopt;
        }
        if (const auto* flag = std::get_if<bool>(value)) {
            return *flag;
        }
        if (const auto* integer = std::get_if<std::int64_t>(value)) {
            return *integer == 1;
        }
        // Real numbers, texts, composites and null end here, so a bad input value never rejects
        // the whole record. A double 1.0 also gives none, since only the integer alternative is
        // compared with 1.
        return std::nullopt;
    }

    // The inverse of the readers: none becomes monostate, so the key can stay in the map without a
    // value.
    template <typename T> FieldValue toValue(const std::optional<T>& value)
    {
        if (!value) {
            return std::monostate{};
        }
        // A duration is stored as its plain count of microseconds, the unit in which fromFieldMap
        // reads it back.
        if constexpr (std::is_same_v<T, std::chrono::microseconds>) {
            return std::int64_t(value->count());
        } else {
            return *value;
        }
    }

    QString valueText(const FieldValue& value)
    {
        return std::visit(
            [](const auto& v) -> QString {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::monostate>) {
                    return QStringLiteral("null");
                } else if constexpr (std::is_same_v<V, bool>) {
                    return v ? QStringLiteral("true") : QStringLiteral("false");
                } else if constexpr (std::is_same_v<V, std::int64_t>) {
                    return QString::number(v);
                } else if constexpr (std::is_same_v<V, double>) {
                    // Seventeen significant digits tell any two doubles apart, at the price of 0.1
                    // showing as 0.10000000000000001.
                    return QString::number(v, 'g', 17);
                } else if constexpr (std::is_same_v<V, QString>) {
                    return v;
                } else {
                    return QStringLiteral("{…}");
                }
            },
            value);
    }

} // namespace

// Looks each reading up by name, so the map's order does not matter and unknown names are ignored.
// The first value of a wrong type throws and the partly filled record is dropped.
SensorData SensorData::fromFieldMap(const FieldMap& f)
{
    SensorData data;
    if (const auto micros = readInteger(f, u"lifetime")) {
        data.lifetime = std::chrono::microseconds(*micros);
    }
    data.mac = readText(f, u"mac");
    data.temp = readReal(f, u"temp");
    data.lux = readInteger(f, u"lux");
    data.hall = readInteger(f, u"hall");
    data.humidity = readReal(f, u"humidity");
    data.co2 = readInteger(f, u"co2");
    data.accelerationX = readReal(f, u"accelerationX");
    data.accelerationY = readReal(f, u"accelerationY");
    data.accelerationZ = readReal(f, u"accelerationZ");
    data.collision = readFlag(f, u"collision");
    // The inputs may come as a flag or as a number, hence the tolerant reader.
    data.input0 = readInput(f, u"input0");
    data.input1 = readInput(f, u"input1");
    data.hw = readInteger(f, u"hw");
    data.sw = readInteger(f, u"sw");
    data.power = readReal(f, u"power");
    data.rssi = readInteger(f, u"rssi");
    data.alarm1 = readFlag(f, u"alarm1");
    data.alarm2 = readFlag(f, u"alarm2");
    data.minor = readInteger(f, u"minor");
    data.major = readInteger(f, u"major");
    data.uuid = readText(f, u"uuid");
    data.accuracy = readReal(f, u"accuracy");
    return data;
}

FieldValue fieldValueFromJson(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return std::monostate{};
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double: {
        // QJsonDocument keeps every whole number (also one written "1.0") as a 64-bit integer
        const QVariant variant = value.toVariant();
        // Keeping integers apart from reals avoids a detour through double, which would round
        // values above 2^53. So 25 stays an integer and 25.5 falls through to the double below.
        if (variant.typeId() == QMetaType::LongLong) {
            return std::int64_t(variant.toLongLong());
        }
        return value.toDouble();
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array:
    case QJsonValue::Object:
        // The contents are dropped and only a marker remains. The strict readers throw on it,
        // whereas under a name that fromFieldMap does not read it does no harm.
        return CompositeValue{};
    }
    return std::monostate{};
}

QJsonValue fieldValueToJson(const FieldValue& value)
{
    return std::visit(
        [](const auto& v) -> QJsonValue {
            using V = std::decay_t<decltype(v)>;
            // A composite is written as null because its contents were not kept, so an array or
            // object does not survive a round trip.
            if constexpr (std::is_same_v<V, std::monostate> || std::is_same_v<V, CompositeValue>) {
                return QJsonValue(QJsonValue::Null);
            } else if constexpr (std::is_same_v<V, std::int64_t>) {
                return QJsonValue(qint64(v));
            } else {
                return QJsonValue(v);
            }
        },
        value);
}

QString jsonQuoted(const QString& text)
{
    QString quoted;
    // Room for the text and its two quotes; each escape makes the string grow beyond this.
    quoted.reserve(text.size() + 2);
    quoted += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            quoted += QLatin1String("\\\"");
            break;
        case '\\':
            quoted += QLatin1String("\\\\");
            break;
        case '\n':
            quoted += QLatin1String("\\n");
            break;
        case '\r':
            quoted += QLatin1String("\\r");
            break;
        case '\t':
            quoted += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20) {
                quoted += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            } else {
                quoted += c;
            }
        }
    }
    quoted += QLatin1Char('"');
    return quoted;
}

QString fieldValueToJsonText(const FieldValue& value)
{
    return std::visit(
        [](const auto& v) -> QString {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate> || std::is_same_v<V, CompositeValue>) {
                return QStringLiteral("null");
            } else if constexpr (std::is_same_v<V, bool>) {
                return v ? QStringLiteral("true") : QStringLiteral("false");
            } else if constexpr (std::is_same_v<V, std::int64_t>) {
                return QString::number(v);
            } else if constexpr (std::is_same_v<V, double>) {
                // JSON has no notation for NaN or infinity, so these become null. Other values get
                // the fewest digits that read back as the same double: 0.1 stays 0.1, and 21.0
                // becomes 21, which readReal accepts as an integer.
                return std::isfinite(v) ? QString::number(v, 'g', QLocale::FloatingPointShortest)
                                        : QStringLiteral("null");
            } else {
                return jsonQuoted(v);
            }
        },
        value);
}

QString fieldMapToJsonText(const FieldMap& fields)
{
    QString text = QStringLiteral("{");
    bool first = true;
    for (const auto& [name, value] : fields) {
        // The comma goes before each entry but the first, so an empty map gives {} and no comma
        // trails.
        if (!first) {
            text += QLatin1Char(',');
        }
        first = false;
        text += jsonQuoted(name) + QLatin1Char(':') + fieldValueToJsonText(value);
    }
    text += QLatin1Char('}');
    return text;
}

// Translates each value first and leaves the type checks to fromFieldMap, so JSON and decoder
// output obey the same rules.
SensorData SensorData::fromJson(const QJsonObject& json)
{
    FieldMap fields(std::size_t(json.size()));
    for (auto it = json.begin(); it != json.end(); ++it) {
        fields.set(it.key(), fieldValueFromJson(it.value()));
    }
    return fromFieldMap(fields);
}

FieldMap SensorData::toFieldMap() const
{
    // The number matches the set() calls below. A new reading needs a line here, one in
    // fromFieldMap and an entry in qHash. The order of the calls is the key order of toJsonText
    // and toString.
    FieldMap f(23);
    f.set(QStringLiteral("lifetime"), toValue(lifetime));
    f.set(QStringLiteral("mac"), toValue(mac));
    f.set(QStringLiteral("temp"), toValue(temp));
    f.set(QStringLiteral("lux"), toValue(lux));
    f.set(QStringLiteral("hall"), toValue(hall));
    f.set(QStringLiteral("humidity"), toValue(humidity));
    f.set(QStringLiteral("co2"), toValue(co2));
    f.set(QStringLiteral("accelerationX"), toValue(accelerationX));
    f.set(QStringLiteral("accelerationY"), toValue(accelerationY));
    f.set(QStringLiteral("accelerationZ"), toValue(accelerationZ));
    f.set(QStringLiteral("collision"), toValue(collision));
    f.set(QStringLiteral("input0"), toValue(input0));
    f.set(QStringLiteral("input1"), toValue(input1));
    f.set(QStringLiteral("hw"), toValue(hw));
    f.set(QStringLiteral("sw"), toValue(sw));
    f.set(QStringLiteral("power"), toValue(power));
    f.set(QStringLiteral("rssi"), toValue(rssi));
    f.set(QStringLiteral("alarm1"), toValue(alarm1));
    f.set(QStringLiteral("alarm2"), toValue(alarm2));
    f.set(QStringLiteral("minor"), toValue(minor));
    f.set(QStringLiteral("major"), toValue(major));
    f.set(QStringLiteral("uuid"), toValue(uuid));
    f.set(QStringLiteral("accuracy"), toValue(accuracy));
    return f;
}

// QJsonObject sorts its keys by name, so the declaration order is lost here; use toJsonText where
// the order counts.
QJsonObject SensorData::toJson() const
{
    QJsonObject json;
    for (const auto& [name, value] : toFieldMap()) {
        json.insert(name, fieldValueToJson(value));
    }
    return json;
}

// Goes from the map straight to text, without a QJsonObject in between, to keep the order of the
// keys.
QString SensorData::toJsonText() const { return fieldMapToJsonText(toFieldMap()); }

// Texts appear without quotes or escapes, so the result is for reading and cannot be parsed back
// reliably.
QString SensorData::toString() const
{
    QStringList parts;
    for (const auto& [name, value] : toFieldMap()) {
        parts << name + QStringLiteral(": ") + valueText(value);
    }
    return QStringLiteral("SensorData(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Equal records must hash equally, so only fields that operator== compares may enter the hash.
size_t qHash(const SensorData& d, size_t seed)
{
    QtPrivate::QHashCombine combine;
    const auto hashOf = [](const auto& optional) -> size_t {
        using T = typename std::decay_t<decltype(optional)>::value_type;
        if (!optional) {
            // An absent reading still contributes a fixed value instead of being skipped. Thus lux
            // 5 without hall and hall 5 without lux feed different sequences into the combination.
            return 0x9e3779b9U;
        }
        if constexpr (std::is_same_v<T, std::chrono::microseconds>) {
            return ::qHash(qint64(optional->count()));
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
            return ::qHash(qint64(*optional));
        } else {
            return ::qHash(*optional);
        }
    };
    for (const size_t h : {hashOf(d.lifetime), hashOf(d.mac), hashOf(d.temp), hashOf(d.lux), hashOf(d.hall),
             hashOf(d.humidity), hashOf(d.co2), hashOf(d.accelerationX), hashOf(d.accelerationY),
             hashOf(d.accelerationZ), hashOf(d.collision), hashOf(d.input0), hashOf(d.input1), hashOf(d.hw),
             hashOf(d.sw), hashOf(d.power), hashOf(d.rssi), hashOf(d.alarm1), hashOf(d.alarm2), hashOf(d.minor),
             hashOf(d.major), hashOf(d.uuid), hashOf(d.accuracy)}) {
        // Each step builds on the previous seed, so the position of a reading counts as well as
        // its value.
        seed = combine(seed, h);
    }
    return seed;
}

} // namespace korvane
