#pragma once

#include "platform/ble/ble_central.h"

#include <QByteArray>

#include <chrono>
#include <memory>

namespace korvane {

// Time limits and pauses of the interval data bus; the defaults are the production values.
struct IntervalDataBusTiming {
    std::chrono::milliseconds settleBeforeDiscovery{600};
    std::chrono::milliseconds discoveryTimeout{12000};
    std::chrono::milliseconds settleBeforeRead{150};
    std::chrono::milliseconds writeTimeout{15000};
    // the radio's own limit of a read
    std::chrono::milliseconds readTimeout{BleCentral::kDefaultGattTimeout};
};

// GATT UUIDs of a sensor's reporting interval.
namespace interval_gatt {
    inline const QString kServiceUuid = QStringLiteral("00006c98-7f45-11eb-9439-0242ac130002");
    inline const QString kCharacteristicUuid = QStringLiteral("00006c99-7f45-11eb-9439-0242ac130002");
} // namespace interval_gatt

// The interval characteristic found on a connected device.
struct SensorDeviceCharacteristics {
    QString remoteId;
    BleUuid service;
    BleCharacteristic interval;
};

// Reads and writes the raw bytes of the interval characteristic.
class IntervalConnection {
public:
    IntervalConnection(std::shared_ptr<BleCentral> central, SensorDeviceCharacteristics characteristics,
        IntervalDataBusTiming timing = {});

    // Throws interval::ReadFailedException.
    QCoro::Task<QByteArray> read();
    // Writes with response and gives the bytes read back; throws interval::WriteFailedException.
    QCoro::Task<QByteArray> write(QByteArray bytes);

    const SensorDeviceCharacteristics& characteristics() const { return m_characteristics; }

private:
    std::shared_ptr<BleCentral> m_central;
    SensorDeviceCharacteristics m_characteristics;
    IntervalDataBusTiming m_timing;
};

} // namespace korvane
