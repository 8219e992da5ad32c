/*
 * Links the scanner's snapshot stream to the mixer, and gives callers the mixer's stream rather
 * than the scanner's. Clearing the mixer replaces that stream, so startScan() clears first and
 * fetches the stream last.
 */
#include "app/features/device/data/repository/devices_repository.h"

#include <array>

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
    // Cancelled before the clear, so that no snapshot of the previous scan can refill the emptied
    // mixer.
    m_resultsSubscription.cancel();
    deviceMixer().clear();
    m_snapshots = m_scanner->startScan();
    // The handlers hold the mixer weakly: they do not prolong its life, and they do nothing once
    // it is gone.
    std::weak_ptr<DevicesMixer> mixer = m_deviceMixer;
    Subscription results = subscribe(m_snapshots.get(), &ScanSnapshotStream::snapshot, m_snapshots.get(),
        [mixer](const QList<BleScanResult>& results) {
            if (const auto alive = mixer.lock()) {
                alive->putAllResults(results);
            }
        });
    Subscription failures
        = subscribe(m_snapshots.get(), &ScanSnapshotStream::failed, m_snapshots.get(), [mixer](const QString& reason) {
              if (const auto alive = mixer.lock()) {
                  // The stream is looked up at the time of the failure, so the reason reaches the
                  // current one even after clearCache() has replaced it.
                  alive->devicesStream()->fail(reason);
              }
          });
    Subscription resumptions = subscribe(m_snapshots.get(), &ScanSnapshotStream::resumed, m_snapshots.get(), [mixer] {
        if (const auto alive = mixer.lock()) {
            alive->devicesStream()->resume();
        }
    });
    // A std::function needs a copyable callable; sharing the array gives that and lets one cancel
    // end all three subscriptions.
    auto parts = std::make_shared<std::array<Subscription, 3>>(
        std::array<Subscription, 3>{std::move(results), std::move(failures), std::move(resumptions)});
    m_resultsSubscription = Subscription(std::function<void()>([parts] {
        for (Subscription& part : *parts) {
            part.cancel();
        }
    }));
    co_return deviceMixer().devicesStream();
}

QCoro::Task<> DevicesRepository::stopScan()
{
    // Keeps the repository alive across the await, since its members are used afterwards.
    const auto self = shared_from_this();
    co_await m_scanner->stopScanning();
    m_resultsSubscription.cancel();
    deviceMixer().clear();
}

void DevicesRepository::clearCache()
{
    // Both caches must go, or the scanner's next snapshot would bring the forgotten devices back.
    m_scanner->clearCache();
    deviceMixer().clear();
}

std::optional<Device> DevicesRepository::findDevice(const DeviceKey& key) const
{
    return deviceMixer().findDevice(key);
}

QList<Device> DevicesRepository::lastDevices() const { return deviceMixer().lastDevices(); }

} // namespace korvane
