/*
 * Declares the repository that feeds a shared scanner's snapshots into its own mixer and answers
 * device lookups from that mixer. An instance must be owned by a shared_ptr, because stopScan()
 * calls shared_from_this().
 */
#pragma once

#include "base/async/subscription.h"
#include "app/features/device/data/mapper/device_mapper.h"
#include "app/features/device/data/repository/devices_mixer.h"
#include "app/features/device/data/scanner/device_scanner.h"
#include "app/features/device/domain/repository/i_scan_repository.h"

#include <memory>

namespace korvane {

// Scanning over the shared DeviceScanner: every snapshot goes through the mixer, whose stream
// is what startScan() gives.
class DevicesRepository final : public IScanRepository, public std::enable_shared_from_this<DevicesRepository> {
public:
    DevicesRepository(std::shared_ptr<DeviceScanner> scanner, std::shared_ptr<const DeviceMapper> mapper);

    QCoro::Task<std::shared_ptr<DeviceListStream>> startScan() override;
    QCoro::Task<> stopScan() override;
    void clearCache() override;
    std::optional<Device> findDevice(const DeviceKey& key) const override;
    QList<Device> lastDevices() const override;

private:
    DevicesMixer& deviceMixer() const;

    std::shared_ptr<DeviceScanner> m_scanner;
    std::shared_ptr<const DeviceMapper> m_mapper;
    // The subscriptions are made on the raw pointer, so this reference keeps the stream alive even
    // when the scanner lets go of its own.
    std::shared_ptr<ScanSnapshotStream> m_snapshots;
    Subscription m_resultsSubscription;
    // Made on first use by deviceMixer(), which the const lookups call too, hence mutable.
    mutable std::shared_ptr<DevicesMixer> m_deviceMixer;
};

} // namespace korvane
