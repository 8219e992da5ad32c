/*
 * Turns one scan result into a device in a fixed order: the payload readings are gathered first,
 * because the `hw` reading helps to find the definition, which then clears readings and picks the
 * device kind. A result that matches no definition still gives a device, with all its readings and
 * the unknown kind.
 */
#include "app/features/device/data/mapper/device_mapper.h"

#include "app/features/device/data/decoder/bytes_protocol_decoder.h"

namespace korvane {

Device DeviceMapper::toEntity(const BleScanResult& scanResult) const
{
    const SensorData initialData = extractInitialSensorData(scanResult);
    const std::optional<HWDefinition> definition = findHwDefinition(scanResult, initialData);
    Metrics metrics = createMetrics(scanResult, definition, initialData);
    return createDeviceByType(scanResult, definition, std::move(metrics));
}

void DeviceMapper::decodeManufacturerData(FieldMap& fieldMap, const BleScanResult& scanResult)
{
    const auto& manufacturerData = scanResult.advertisement.manufacturerData;
    // The walk goes up by company identifier, so the higher identifier wins: when payloads 1 and 2
    // both carry a field, the value from 2 stays.
    for (auto it = manufacturerData.cbegin(); it != manufacturerData.cend(); ++it) {
        // a later payload's field replaces an earlier one of the same name
        fieldMap.merge(BytesProtocolDecoder(protocolConfigForCompany(it.key())).decode(it.value()));
    }
}

void DeviceMapper::populateDeviceMetadata(FieldMap& fieldMap, const BleScanResult& scanResult)
{
    fieldMap.set(QStringLiteral("mac"), scanResult.peripheral.remoteId);
    fieldMap.set(QStringLiteral("rssi"), std::int64_t(scanResult.rssi));
}

SensorData DeviceMapper::extractInitialSensorData(const BleScanResult& scanResult) const
{
    FieldMap fieldMap(32);
    decodeManufacturerData(fieldMap, scanResult);
    populateDeviceMetadata(fieldMap, scanResult);
    return SensorData::fromFieldMap(fieldMap);
}

std::optional<HWDefinition> DeviceMapper::findHwDefinition(
    const BleScanResult& scanResult, const SensorData& initialData) const
{
    return findMatchingHwDefinition(
        m_definitions, scanResult.peripheral.remoteId, scanResult.peripheral.platformName, initialData.hw);
}

SensorData DeviceMapper::nullifySensorData(const SensorData& sensorData, const HWDefinition& definition)
{
    // The inner call leaves alarms and iBeacon alone; the outer one then clears by visibility, so
    // a group has to pass both to keep its reading.
    return nullifyHiddenSensorDataFields(nullifySensorDataFields(sensorData, definition), definition);
}

Metrics DeviceMapper::createMetrics(
    const BleScanResult& scanResult, const std::optional<HWDefinition>& definition, const SensorData& initialData) const
{
    Metrics metrics;
    // The decoder never yields "mac" or "rssi", so decoding the payloads again behind those two
    // fields would give the same readings: the definition's clearing applies to the first result.
    metrics.sensorData = definition ? nullifySensorData(initialData, *definition) : initialData;
    metrics.deviceName = definition ? definition->deviceName : std::nullopt;
    metrics.timeStampMicros = scanResult.timeStampMicros;
    return metrics;
}

Device DeviceMapper::createDeviceByType(
    const BleScanResult& scanResult, const std::optional<HWDefinition>& definition, Metrics metrics) const
{
    // DevicesMixer files devices under this key but looks them up by remote identifier, so the two
    // must stay the same string.
    DeviceKey key{scanResult.peripheral.remoteId};
    // No definition and a definition without a type both give an empty string, which matches
    // neither branch and ends as UnknownDevice. The comparison is case-sensitive, so "Host" ends
    // there too.
    const QString type = definition ? definition->type.value_or(QString()) : QString();
    if (type == u"host") {
        return HostDevice(std::move(key), std::move(metrics));
    }
    if (type == u"sensor") {
        return TelemetryDevice(std::move(key), std::move(metrics));
    }
    return UnknownDevice(std::move(key), std::move(metrics));
}

} // namespace korvane
