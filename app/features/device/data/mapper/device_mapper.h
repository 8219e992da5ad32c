#pragma once

#include "app/features/device/data/decoder/field_map.h"
#include "app/features/device/data/hw_definitions/hw_definitions.h"
#include "app/features/device/domain/entities/device.h"
#include "platform/ble/ble_central.h"

#include <QList>

#include <optional>

namespace korvane {

// Builds a Device from one scan result: decodes every manufacturer payload, finds the hardware
// definition, clears the readings the definition hides and picks the device kind. Keeps no
// state between calls.
class DeviceMapper {
public:
    explicit DeviceMapper(QList<HWDefinition> definitions)
        : m_definitions(std::move(definitions))
    {
    }

    // Throws JsonTypeError for a reading of the wrong type and MacPatternError for a
    // definition whose MAC pattern is not a valid regular expression.
    Device toEntity(const BleScanResult& scanResult) const;

    const QList<HWDefinition>& definitions() const { return m_definitions; }

private:
    SensorData extractInitialSensorData(const BleScanResult& scanResult) const;
    std::optional<HWDefinition> findHwDefinition(const BleScanResult& scanResult, const SensorData& initialData) const;
    Metrics createMetrics(const BleScanResult& scanResult, const std::optional<HWDefinition>& definition,
        const SensorData& initialData) const;
    Device createDeviceByType(
        const BleScanResult& scanResult, const std::optional<HWDefinition>& definition, Metrics metrics) const;
    static void populateDeviceMetadata(FieldMap& fieldMap, const BleScanResult& scanResult);
    static void decodeManufacturerData(FieldMap& fieldMap, const BleScanResult& scanResult);
    static SensorData nullifySensorData(const SensorData& sensorData, const HWDefinition& definition);

    QList<HWDefinition> m_definitions;
};

} // namespace korvane
