#pragma once

#include "base/async/clock.h"
#include "platform/ble/ble_central.h"

#include <QBluetoothDeviceInfo>
#include <QHash>
#include <QList>
#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

class QBluetoothDeviceDiscoveryAgent;
class QTimer;

namespace korvane {

struct QtDiscoveryTiming {
    // pause before discovery is started again after it finished or failed while a scan is wanted
    std::chrono::milliseconds restartDelay{1000};
    // repeated failures (no adapter, adapter off) space the restarts out up to this
    std::chrono::milliseconds maxRestartDelay{30'000};
    // Linux: BlueZ reports a device again only when something about it changes, so a device whose
    // advertisement stays the same goes silent. While scanning, every device the stack still holds
    // and that has not been reported for this long is reported again with its last data.
    std::chrono::milliseconds heldDeviceReport{30'000};
    // limit of the D-Bus question for the devices the stack holds (Linux)
    std::chrono::milliseconds heldDeviceQueryLimit{2000};
};

// Continuous low-energy discovery through one QBluetoothDeviceDiscoveryAgent on the default
// adapter, restarted while a scan is wanted, each report turned into a BleScanResult
// (docs/radio.md, "Qt Bluetooth back end").
class QtDiscovery : public QObject {
    Q_OBJECT
public:
    QtDiscovery(std::shared_ptr<Clock> clock, QtDiscoveryTiming timing, QObject* parent = nullptr);
    ~QtDiscovery() override;

    // Wants a scan from now on and starts discovery; throws BleError when it does not start (a
    // restart is planned all the same).
    void start();
    // Wants no scan: stops discovery and any planned restart.
    void stop();
    bool isScanning() const { return m_scanning; }
    bool isWanted() const { return m_wanted; }

    // The radio is gone (the adapter or the system's Bluetooth service): discovery that still
    // counts as running is ended with `reason` as its scan error, and restarts are planned as after
    // any failure.
    void interrupt(const QString& reason);
    // The radio is back: a wanted scan starts again now rather than after its pause. With
    // `freshAgent` the discovery agent is made anew (a new Bluetooth service).
    void resume(bool freshAgent);

    bool hasHeard(const QString& remoteId) const { return m_devices.contains(remoteId); }
    // what discovery last reported of the device; invalid when never heard
    QBluetoothDeviceInfo deviceInfo(const QString& remoteId) const { return m_devices.value(remoteId); }
    QString platformName(const QString& remoteId) const { return m_names.value(remoteId); }
    std::optional<BleScanResult> lastScanResult() const { return m_lastScanResult; }

Q_SIGNALS:
    void scanResult(const korvane::BleScanResult& result);
    void scanningChanged(bool scanning);
    void scanError(const QString& message);

private:
    void createAgent();
    void startAgent();
    void onDeviceSeen(const QBluetoothDeviceInfo& info);
    void report(const QString& remoteId, const QBluetoothDeviceInfo& info);
    void reportHeldDevices();
    // Linux: whether BlueZ really discovers for this program (a refusal becomes a scan error)
    void confirmDiscovery();
    void onAgentStopped(const QString& error);
    void scheduleRestart();
    void restart();
    void setScanning(bool scanning);

    std::shared_ptr<Clock> m_clock;
    QtDiscoveryTiming m_timing;
    QBluetoothDeviceDiscoveryAgent* m_agent = nullptr;
    QTimer* m_restartTimer = nullptr;
    QTimer* m_heldTimer = nullptr;
    bool m_heldQueryRunning = false;
    // inside QBluetoothDeviceDiscoveryAgent::start(), and what it reported there
    bool m_starting = false;
    QList<QBluetoothDeviceInfo> m_heldAtStart;
    std::chrono::milliseconds m_nextRestartDelay;
    bool m_wanted = false;
    bool m_scanning = false;
    QHash<QString, QBluetoothDeviceInfo> m_devices;
    QHash<QString, QString> m_names;
    // clock time of the last report per device (advertisement or re-report)
    QHash<QString, std::int64_t> m_lastReport;
    std::optional<BleScanResult> m_lastScanResult;
};

} // namespace korvane
