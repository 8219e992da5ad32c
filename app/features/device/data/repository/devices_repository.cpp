#include "app/features/device/data/repository/devices_repository.h"

namespace korvane {

DevicesRepository::DevicesRepository(std::shared_ptr<DeviceScanner> scanner, std::shared_ptr<const DeviceMapper> mapper)
    : m_scanner(std::move(scanner))
    , m_mapper(std::move(mapper))
{
}

DevicesMixer& DevicesRepository::deviceMixer() const
{
    if (!m_deviceMixer) {
        m_deviceMixer = std::make_shared<DevicesMixer>(m_mapper);
    }
    return *m_deviceMixer;
}

QCoro::Task<std::shared_ptr<DeviceListStream>> DevicesRepository::startScan()
{
    m_resultsSubscription.cancel();
    deviceMixer().clear();
    m_snapshots = m_scanner->startScan();
    std::weak_ptr<DevicesMixer> mixer = m_deviceMixer;
    m_resultsSubscription = subscribe(m_snapshots.get(), &ScanSnapshotStream::snapshot, m_snapshots.get(),
        [mixer](const QList<BleScanResult>& results) {
            if (const auto alive = mixer.lock()) {
                alive->putAllResults(results);
            }
        });
    co_return deviceMixer().devicesStream();
}

QCoro::Task<> DevicesRepository::stopScan()
{
    const auto self = shared_from_this();
    co_await m_scanner->stopScanning();
    m_resultsSubscription.cancel();
    deviceMixer().clear();
}

void DevicesRepository::clearCache()
{
    m_scanner->clearCache();
    deviceMixer().clear();
}

std::optional<Device> DevicesRepository::findDevice(const DeviceKey& key) const
{
    return deviceMixer().findDevice(key);
}

QList<Device> DevicesRepository::lastDevices() const { return deviceMixer().lastDevices(); }

} // namespace korvane
