/*
 * Loads the list of known hardware, finds the definition that fits a device and blanks the sensor
 * readings that the definition does not support or show. A list that is not a JSON array is
 * refused as a whole, while a single bad element is logged and skipped. Both blanking functions
 * work on a copy and share one table that ties each sensor group to the readings it governs.
 */
#include "app/features/device/data/hw_definitions/hw_definitions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QtDebug>

#include <algorithm>

namespace korvane {

namespace {

    // Renders a rejected element for the log. QJsonDocument takes only an object or an array as
    // its root, so the scalar kinds are converted one by one.
    QString elementText(const QJsonValue& element)
    {
        switch (element.type()) {
        case QJsonValue::Object:
            return QString::fromUtf8(QJsonDocument(element.toObject()).toJson(QJsonDocument::Compact));
        case QJsonValue::Array:
            return QString::fromUtf8(QJsonDocument(element.toArray()).toJson(QJsonDocument::Compact));
        case QJsonValue::String:
            return element.toString();
        case QJsonValue::Bool:
            return element.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QJsonValue::Double:
            return QString::number(element.toDouble(), 'g', QLocale::FloatingPointShortest);
        default:
            return QStringLiteral("null");
        }
    }

    // One sensor group: which SensorData fields it governs, and whether the first clearing pass
    // looks at it.
    struct SensorGroup {
        std::optional<SensorConfig> ConfigurableSensors::*config;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*clear)(SensorData&);
        bool inFirstPass;
    };

    // One group can govern several readings: without threeDOrientation all three acceleration axes
    // go. The groups marked false, alarms and iBeacon, are cleared only by
    // nullifyHiddenSensorDataFields().
    const SensorGroup kSensorGroups[] = {
        {&ConfigurableSensors::lifetime, [](SensorData& d) { d.lifetime.reset(); }, true},
        {&ConfigurableSensors::temperature, [](SensorData& d) { d.temp.reset(); }, true},
        {&ConfigurableSensors::humidity, [](SensorData& d) { d.humidity.reset(); }, true},
        {&ConfigurableSensors::threeDOrientation,
            [](SensorData& d) {
                d.accelerationX.reset();
                d.accelerationY.reset();
                d.accelerationZ.reset();
            },
            true},
        {&ConfigurableSensors::collision,
            [](SensorData& d) {
                d.collision.reset();
                d.input0.reset();
                d.input1.reset();
            },
            true},
        {&ConfigurableSensors::hall, [](SensorData& d) { d.hall.reset(); }, true},
        {&ConfigurableSensors::lux, [](SensorData& d) { d.lux.reset(); }, true},
        {&ConfigurableSensors::co2, [](SensorData& d) { d.co2.reset(); }, true},
        {&ConfigurableSensors::power, [](SensorData& d) { d.power.reset(); }, true},
        {&ConfigurableSensors::alarms,
            [](SensorData& d) {
                d.alarm1.reset();
                d.alarm2.reset();
            },
            false},
        {&ConfigurableSensors::hw, [](SensorData& d) { d.hw.reset(); }, true},
        {&ConfigurableSensors::sw, [](SensorData& d) { d.sw.reset(); }, true},
        {&ConfigurableSensors::iBeacon,
            [](SensorData& d) {
                d.minor.reset();
                d.major.reset();
                d.accuracy.reset();
            },
            false},
    };

} // namespace

QList<HWDefinition> hwDefenitionsFromString(const QString& text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Tested before the array check, because a failed parse gives a null document, which would
    // otherwise be reported as "not a JSON array" without the offset.
    if (error.error != QJsonParseError::NoError) {
        throw HwDefinitionsFormatError(QStringLiteral("Devices configuration is not valid JSON: %1 at offset %2")
                                           .arg(error.errorString())
                                           .arg(error.offset)
                                           .toStdString());
    }
    if (!document.isArray()) {
        throw HwDefinitionsFormatError("Devices configuration is not a JSON array");
    }
    QList<HWDefinition> definitions;
    for (const QJsonValue element : document.array()) {
        if (element.isObject()) {
            try {
                // A MAC pattern that does not compile raises no error here; the definition is kept
                // and the failure shows up in findMatchingHwDefinition().
                definitions.append(HWDefinition::fromJson(element.toObject()));
                continue;
            } catch (const JsonTypeError&) {
                // printed below with the element
            }
        }
        // Reached by elements that are not objects and by objects with a wrongly typed value; a
        // successful append has already moved on to the next element.
        qWarning().noquote() << QStringLiteral("Incorrect device defenition: \n") + elementText(element);
    }
    return definitions;
}

// Returns the first definition in list order for which at least one rule holds, so more specific
// entries have to come before general ones. Definitions after the match are not looked at, and an
// invalid pattern among them goes unnoticed in that call. An invalid pattern reached earlier
// throws MacPatternError out of the search.
std::optional<HWDefinition> findMatchingHwDefinition(const QList<HWDefinition>& definitions, const QString& remoteId,
    const QString& platformName, std::optional<std::int64_t> hw)
{
    for (const HWDefinition& definition : definitions) {
        // all three rules are evaluated, so an invalid pattern fails whatever else matches
        const bool macMatches = definition.macPattern && definition.macPattern->search(remoteId);
        // Codes are widened to 64 bits instead of narrowing the reading, so 4294967301 does not
        // match code 5.
        const bool hwMatches = hw && definition.hwList
            && std::any_of(definition.hwList->begin(), definition.hwList->end(),
                [&](int code) { return std::int64_t(code) == *hw; });
        // An empty configured name is ignored, otherwise it would match every device that reports
        // no platform name.
        const bool nameMatches = definition.bluetoothName && !definition.bluetoothName->isEmpty()
            && *definition.bluetoothName == platformName;
        if (macMatches || hwMatches || nameMatches) {
            return definition;
        }
    }
    return std::nullopt;
}

SensorData nullifySensorDataFields(const SensorData& sensorData, const HWDefinition& definition)
{
    SensorData result = sensorData;
    // A definition without a sensors object says nothing about the hardware's abilities, so the
    // readings pass through unchanged.
    if (!definition.sensors) {
        return result;
    }
    for (const SensorGroup& group : kSensorGroups) {
        // Only the presence of the group counts here: one listed with isVisible false keeps its
        // readings.
        if (group.inFirstPass && !((*definition.sensors).*group.config)) {
            group.clear(result);
        }
    }
    return result;
}

// Clears everything nullifySensorDataFields() would, since an absent group fails the test here as
// well, and in addition the groups that are not marked visible.
SensorData nullifyHiddenSensorDataFields(const SensorData& sensorData, const HWDefinition& definition)
{
    SensorData result = sensorData;
    if (!definition.sensors) {
        return result;
    }
    for (const SensorGroup& group : kSensorGroups) {
        const auto& config = (*definition.sensors).*group.config;
        // Visibility must be stated: a group present with isVisible missing or null is treated as
        // hidden, and the table's first-pass flag plays no part.
        if (!config || !config->isVisible.value_or(false)) {
            group.clear(result);
        }
    }
    return result;
}

} // namespace korvane
