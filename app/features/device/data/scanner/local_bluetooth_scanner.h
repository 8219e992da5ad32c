#pragma once

#include "base/async/clock.h"
#include "base/async/subscription.h"
#include "app/features/device/data/scanner/device_scanner.h"
#include "platform/ble/ble_central.h"

#include <QHash>
#include <QObject>

#include <chrono>
#include <memory>
#include <vector>

class QTimer;

namespace korvane {

struct LocalBluetoothScannerTiming {
    // how often the cache is published
    std::chrono::milliseconds snapshotInterval{500};
    // a device not heard for longer than this leaves the cache
    std::chrono::microseconds maxAge{90'000'000};
    // On a radio that does not report unchanged advertisements again, the scan is started anew this
    // often, so a device that stays is reported again well within maxAge.
    std::chrono::milliseconds rescanPeriod{30'000};
};

// Turns the radio's stream of advertisements into a steady picture of the maker's devices: merges
// each device's manufacturer data across packets, admits devices by the white-list rules, keeps the
// latest result of each and publishes the whole cache periodically.
class LocalBluetoothScanner : public QObject, public DeviceScanner {
    Q_OBJECT
public:
    explicit LocalBluetoothScanner(std::shared_ptr<BleCentral> central, std::shared_ptr<Clock> clock = systemClock(),
        LocalBluetoothScannerTiming timing = {}, QObject* parent = nullptr);
    ~LocalBluetoothScanner() override;

    std::shared_ptr<ScanSnapshotStream> startScan() override;
    QCoro::Task<> stopScanning() override;
    void clearCache() override;
    std::optional<BleScanResult> findScanResult(const QString& remoteId) const override;
    std::optional<RawAdvertisementData> findRawAdvertisement(const QString& remoteId) const override;
    QCoro::Task<> pauseRadio() override;
    QCoro::Task<> resumeScanning() override;

    bool isScanning() const { return m_scanning; }

    // One received advertisement; public for the benchmark and the tests of the merge.
    void ingestAdvertisement(BleScanResult result, std::int64_t timeMicros);
    // Publishes the cache now (what the snapshot timer does).
    void emitCachedSnapshot();

private:
    struct CachedDevice {
        BleScanResult result;
        std::int64_t timeMicros = 0;
        RawAdvertisementData raw;
    };

    void startNativeScan();
    void listenToScanResults();
    void onScanResult(const BleScanResult& result);
    void updateManufacturerData(BleScanResult& result);
    QCoro::Task<> rescan();

    std::shared_ptr<BleCentral> m_central;
    std::shared_ptr<Clock> m_clock;
    LocalBluetoothScannerTiming m_timing;
    QHash<QString, QMap<std::uint16_t, QByteArray>> m_manufacturerData;
    // the admitted devices in order of first admission, with an index by remote identifier
    std::vector<CachedDevice> m_devices;
    QHash<QString, std::size_t> m_deviceIndex;
    Subscription m_resultsSubscription;
    QTimer* m_snapshotTimer = nullptr;
    // starts the radio's scan anew now and then (a radio silent about unchanged advertisements)
    QTimer* m_rescanTimer = nullptr;
    // the connection manager paused the radio
    bool m_radioPaused = false;
    std::shared_ptr<ScanSnapshotStream> m_output;
    bool m_scanning = false;
};

} // namespace korvane
