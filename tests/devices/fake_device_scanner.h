/*
 * Replaces the scanner in tests: a start creates a new snapshot stream, publish sends a snapshot
 * into the latest one, and a stop closes it, with counters recording the calls. A start has to
 * come before publish, because no stream exists until then.
 */
#pragma once

#include "app/features/device/data/scanner/device_scanner.h"

namespace korvane::test {

// A scanner whose snapshots the test publishes by hand.
class FakeDeviceScanner final : public DeviceScanner {
public:
    std::shared_ptr<ScanSnapshotStream> startScan() override
    {
        ++starts;
        stream = std::make_shared<ScanSnapshotStream>();
        return stream;
    }
    QCoro::Task<> stopScanning() override
    {
        ++stops;
        // A stop before the first start is counted but has no stream to close.
        if (stream)
            stream->close();
        co_return;
    }
    void clearCache() override { ++cacheClears; }
    std::optional<BleScanResult> findScanResult(const QString&) const override { return std::nullopt; }
    QCoro::Task<> pauseRadio() override { co_return; }
    QCoro::Task<> resumeScanning() override { co_return; }

    void publish(const QList<BleScanResult>& snapshot) { stream->publish(snapshot); }

    std::shared_ptr<ScanSnapshotStream> stream;
    int starts = 0;
    int stops = 0;
    int cacheClears = 0;
};

} // namespace korvane::test
