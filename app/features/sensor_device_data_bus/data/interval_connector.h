#pragma once

#include "app/features/sensor_device_data_bus/data/interval_connection.h"

namespace korvane {

// Finds the interval characteristic of a connected device.
class IntervalConnector {
public:
    explicit IntervalConnector(std::shared_ptr<BleCentral> central, IntervalDataBusTiming timing = {});

    // Throws interval::ConnectionFailedException or interval::CharacteristicsNotFoundException.
    QCoro::Task<std::shared_ptr<IntervalConnection>> connect(BlePeripheral peripheral);

    // lower case, trimmed, without "-", "{" and "}"
    static QString normalizeUuid(const QString& uuid);
    static bool uuidMatches(const QString& a, const QString& b);

private:
    static std::optional<BleCharacteristic> findCharacteristic(const BleService& service);
    static QCoro::Task<QList<BleService>> discover(
        std::shared_ptr<BleCentral> central, QString remoteId, IntervalDataBusTiming timing);

    std::shared_ptr<BleCentral> m_central;
    IntervalDataBusTiming m_timing;
};

} // namespace korvane
