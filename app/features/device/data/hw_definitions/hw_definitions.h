#pragma once

#include "app/features/device/data/hw_definitions/hw_definition.h"
#include "app/features/device/domain/entities/sensor_data.h"

#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

namespace korvane {

// The devices configuration asset is not a JSON array.
class HwDefinitionsFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses the devices configuration text: a JSON array of definitions, kept in order. An
// element that is not a valid definition is printed ("Incorrect device defenition: ") and
// skipped. Throws HwDefinitionsFormatError when the text is not JSON or not an array.
QList<HWDefinition> hwDefenitionsFromString(const QString& text);

// The first definition, in list order, whose MAC pattern matches the remote identifier, whose
// hardware list holds `hw`, or whose Bluetooth name equals the platform name. Throws
// MacPatternError when a definition reached in the walk has an invalid MAC pattern.
std::optional<HWDefinition> findMatchingHwDefinition(const QList<HWDefinition>& definitions, const QString& remoteId,
    const QString& platformName, std::optional<std::int64_t> hw);

// Clears the groups the definition does not list (lifetime … sw; alarms and iBeacon are kept).
SensorData nullifySensorDataFields(const SensorData& sensorData, const HWDefinition& definition);
// Clears every group that the definition does not list as visible.
SensorData nullifyHiddenSensorDataFields(const SensorData& sensorData, const HWDefinition& definition);

} // namespace korvane
