#pragma once

#include "app/features/device/data/decoder/bytes_protocol_decoder.h"
#include "app/features/device/domain/entities/device.h"
#include "platform/ble/ble_central.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace korvane::test {

// A complete 24-byte maker frame with the given hardware code and recognisable readings:
// lifetime one day, 3.0 V, status 0x0C, acceleration (0.1, -0.2, 1.0), hall 7, 300 lx,
// 45.5 %, 21.5 °C, 400 ppm.
inline QByteArray makerPayload(std::uint8_t hw = 1, std::uint8_t sw = 9)
{
    return QByteArray::fromHex("000000") + QByteArray(1, char(hw)) + QByteArray(1, char(sw))
        + QByteArray::fromHex("00015180"
                              "1e"
                              "0c"
                              "8a"
                              "6c"
                              "e4"
                              "07"
                              "012c"
                              "11c6"
                              "0866"
                              "000190");
}

// A complete 23-byte iBeacon frame.
inline QByteArray iBeaconPayload()
{
    return QByteArray::fromHex("0215"
                               "0a1b2c3d4e5f60718293a4b5c6d7e8f9"
                               "0001"
                               "0002"
                               "c5");
}

inline BleScanResult scanResult(const QString& remoteId, int rssi,
    QMap<std::uint16_t, QByteArray> manufacturerData = {}, const QString& platformName = {},
    std::int64_t timeStampMicros = 1'700'000'000'000'000)
{
    BleScanResult result;
    result.peripheral.remoteId = remoteId;
    result.peripheral.platformName = platformName;
    result.advertisement.manufacturerData = std::move(manufacturerData);
    result.rssi = rssi;
    result.timeStampMicros = timeStampMicros;
    return result;
}

// A shown sensor (it has a device name) with the given RSSI; no RSSI when none.
inline Device namedSensor(const QString& key, std::optional<int> rssi)
{
    Metrics metrics;
    metrics.deviceName = QStringLiteral("Sensor");
    metrics.sensorData.mac = key;
    if (rssi) {
        metrics.sensorData.rssi = *rssi;
    }
    return TelemetryDevice(DeviceKey{key}, metrics);
}

// The keys of a device list, in its order.
inline QStringList deviceKeys(const QList<Device>& devices)
{
    QStringList keys;
    for (const Device& device : devices)
        keys << device.key().str;
    return keys;
}

} // namespace korvane::test
