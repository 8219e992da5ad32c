#include "app/features/dfu/data/dfu_type_data_source.h"

#include "platform/ble/heard_device.h"

namespace korvane {

QCoro::Task<DfuType> DfuTypeDataSource::fetchDfuType(BlePeripheral peripheral)
{
    return detect(m_central, m_timings, m_clock, peripheral.remoteId);
}

QCoro::Task<DfuType> DfuTypeDataSource::detect(
    std::shared_ptr<BleCentral> central, DfuTypeTimings timings, std::shared_ptr<Clock> clock, QString remoteId)
{
    if (!central->isConnected(remoteId)) {
        // the stack connects only to a device it has heard (when it was not heard in time, the
        // connect reports the device as not found)
        co_await scanUntilHeard(*central, remoteId, timings.scanTimeout, *clock);
        co_await central->connect(remoteId, timings.connectTimeout);
    }
    const QList<BleService> services = co_await central->discoverServices(remoteId, false, timings.discoverTimeout);

    // the discovered services first, then the included services of each, service by service
    QList<BleUuid> candidates;
    for (const BleService& service : services) {
        candidates.append(service.uuid);
    }
    for (const BleService& service : services) {
        for (const BleService& included : service.includedServices) {
            candidates.append(included.uuid);
        }
    }
    const QString nordic = QString::fromLatin1(kNordicServiceUuid);
    const QString ota = QString::fromLatin1(kOtaServiceUuid);
    for (const BleUuid& uuid : candidates) {
        if (matches(uuid, nordic)) {
            co_return DfuType::nordic;
        }
        if (matches(uuid, ota)) {
            co_return DfuType::ota;
        }
    }
    co_return DfuType::none;
}

bool DfuTypeDataSource::matches(const BleUuid& discovered, const QString& uuidText)
{
    const auto expected = BleUuid::tryParse(uuidText);
    return expected && discovered.toString() == expected->toString();
}

} // namespace korvane
