#pragma once

#include "base/async/clock.h"
#include "platform/ble/ble_central.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QDBusMessage>
#include <QHash>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QPointer>

#include <chrono>
#include <memory>

class QTimer;

namespace korvane {

struct QtBleCentralTiming {
    // pause before discovery is started again after it finished or failed while a scan is wanted
    std::chrono::milliseconds restartDelay{1000};
    // repeated failures (no adapter, adapter off) space the restarts out up to this
    std::chrono::milliseconds maxRestartDelay{30'000};
    // how long a disconnect, a notification switch and a details discovery may take
    std::chrono::milliseconds disconnectLimit{5000};
    std::chrono::milliseconds serviceDetailsLimit{10'000};
    // limit of the D-Bus question for the link's MTU (Linux)
    std::chrono::milliseconds mtuQueryLimit{1000};
    // Linux: BlueZ reports a device again only when something about it changes, so a device whose
    // advertisement stays the same goes silent. While scanning, every device the stack still holds
    // and that has not been reported for this long is reported again with its last data.
    std::chrono::milliseconds heldDeviceReport{30'000};
    // limit of the D-Bus question for the devices the stack holds (Linux)
    std::chrono::milliseconds heldDeviceQueryLimit{2000};
    // limit of the D-Bus question whether the radio can be used (Linux)
    std::chrono::milliseconds usableQueryLimit{3000};
};

// BleCentral over Qt Bluetooth (BlueZ on Linux, WinRT on Windows): continuous low-energy discovery
// and one QLowEnergyController per peripheral.
class QtBleCentral : public BleCentral {
    Q_OBJECT
public:
    static inline const QString kPlatform = QStringLiteral("qt");

    explicit QtBleCentral(
        std::shared_ptr<Clock> clock = systemClock(), QtBleCentralTiming timing = {}, QObject* parent = nullptr);
    ~QtBleCentral() override;

    void setDebugLogging(bool on) override;
    QCoro::Task<> startScan() override;
    QCoro::Task<> stopScan() override;
    bool isScanning() const override;
    std::optional<BleScanResult> lastScanResult() const override { return m_lastScanResult; }
    QString platformName(const QString& remoteId) const override { return m_names.value(remoteId); }
    QCoro::Task<> connect(const QString& remoteId, Millis timeout = kDefaultConnectTimeout) override;
    QCoro::Task<> disconnect(const QString& remoteId, bool queued = false) override;
    BleConnectionState connectionState(const QString& remoteId) const override;
    QCoro::Task<QList<BleService>> discoverServices(const QString& remoteId, bool subscribeToServicesChanged = true,
        Millis timeout = kDefaultDiscoverTimeout) override;
    QList<BleService> services(const QString& remoteId) const override;
    QCoro::Task<QByteArray> read(const QString& remoteId, const BleUuid& service, const BleUuid& characteristic,
        Millis timeout = kDefaultGattTimeout) override;
    QCoro::Task<> write(const QString& remoteId, const BleUuid& service, const BleUuid& characteristic,
        const QByteArray& value, bool withResponse = true, Millis timeout = kDefaultGattTimeout) override;
    QCoro::Task<> setSubscription(
        const QString& remoteId, const BleUuid& service, const BleUuid& characteristic, BleSubscription mode) override;
    bool hasHeard(const QString& remoteId) const override { return m_devices.contains(remoteId); }
    BleAdapterState adapterState() const override;
    QCoro::Task<bool> requestAdapterPowerOn() override;
#ifdef Q_OS_LINUX
    // asks BlueZ over D-Bus (checkBluez)
    QCoro::Task<std::optional<BleUnusable>> checkUsable() override;
    // Asks BlueZ over D-Bus whether it is there, lets this user talk to it and has a powered
    // adapter. Needs no radio: a caller can ask before making one (making one where BlueZ is
    // missing makes the library print its warnings).
    static QCoro::Task<std::optional<BleUnusable>> checkBluez(std::chrono::milliseconds limit);
#endif
    int mtu(const QString& remoteId) const override;
    QCoro::Task<int> requestMtu(const QString& remoteId, int mtu) override;

private Q_SLOTS:
    // Linux: an adapter appeared or went away on the system bus
    void onBluezObjectsChanged(const QDBusMessage& message);

private:
    struct Link {
        QPointer<QLowEnergyController> controller;
        QHash<BleUuid, QPointer<QLowEnergyService>> services;
        QList<BleService> discovered;
        int mtu = 23;
    };

    void createAgent();
    void startAgent();
    void onDeviceSeen(const QBluetoothDeviceInfo& info);
    void report(const QString& remoteId, const QBluetoothDeviceInfo& info);
    QCoro::Task<> reportHeldDevices();
    void createLocalDevice();
    void updateAdapterState();
    void onAgentStopped(const QString& error);
    void scheduleRestart();
    void restartDiscovery();
    void setScanning(bool scanning);

    QLowEnergyController* controllerFor(const QString& remoteId);
    QLowEnergyController* connectedController(const QString& operation, const QString& remoteId) const;
    QLowEnergyService* serviceFor(const QString& operation, const QString& remoteId, const BleUuid& service) const;
    BleError error(const QString& operation, int code, const QString& text) const;

    QCoro::Task<> connectNow(QString remoteId);
    QCoro::Task<QList<BleService>> discoverNow(QString remoteId);
    QCoro::Task<QByteArray> readNow(QString remoteId, BleUuid service, BleUuid characteristic);
    QCoro::Task<> writeNow(
        QString remoteId, BleUuid service, BleUuid characteristic, QByteArray value, bool withResponse);
    QCoro::Task<> refreshMtu(QString remoteId);

    std::shared_ptr<Clock> m_clock;
    QtBleCentralTiming m_timing;
    QBluetoothDeviceDiscoveryAgent* m_agent = nullptr;
    QTimer* m_restartTimer = nullptr;
    QTimer* m_heldTimer = nullptr;
    bool m_heldQueryRunning = false;
    // inside QBluetoothDeviceDiscoveryAgent::start(), and what it reported there
    bool m_starting = false;
    QList<QBluetoothDeviceInfo> m_heldAtStart;
    QBluetoothLocalDevice* m_local = nullptr;
    BleAdapterState m_adapterState = BleAdapterState::Missing;
    std::chrono::milliseconds m_nextRestartDelay;
    bool m_scanWanted = false;
    bool m_scanning = false;
    bool m_debug = false;
    QHash<QString, QBluetoothDeviceInfo> m_devices;
    QHash<QString, QString> m_names;
    // clock time of the last report per device (advertisement or re-report)
    QHash<QString, std::int64_t> m_lastReport;
    QHash<QString, BleConnectionState> m_states;
    QHash<QString, Link> m_links;
    std::optional<BleScanResult> m_lastScanResult;
};

} // namespace korvane
