#pragma once

#include "base/async/clock.h"
#include "platform/ble/ble_central.h"
#include "platform/ble/qt/qt_adapter_watch.h"
#include "platform/ble/qt/qt_discovery.h"
#include "platform/ble/qt/qt_links.h"

#include <chrono>
#include <memory>

namespace korvane {

struct QtBleCentralTiming {
    QtDiscoveryTiming discovery;
    QtLinksTiming links;
    // limit of the D-Bus question whether the radio can be used (Linux)
    std::chrono::milliseconds usableQueryLimit{3000};
};

// BleCentral over Qt Bluetooth (BlueZ on Linux, WinRT on Windows): discovery, the links to
// peripherals and the adapter's watch, each in its own part (docs/radio.md, "Qt Bluetooth back end").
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
    std::optional<BleScanResult> lastScanResult() const override;
    QString platformName(const QString& remoteId) const override;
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
    bool hasHeard(const QString& remoteId) const override;
    // Windows: Qt reports a device again only when its signal strength or manufacturer data
    // changed, until discovery is started anew. Linux: BlueZ is silent too, but the back end
    // reports the devices BlueZ still holds again by itself.
    bool reportsUnchangedAdvertisements() const override;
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

private:
    void onAdapterStateChanged(BleAdapterState state);
    void onServiceRunningChanged(bool running);

    QtBleCentralTiming m_timing;
    QtDiscovery* m_discovery = nullptr;
    QtLinks* m_links = nullptr;
    QtAdapterWatch* m_adapter = nullptr;
};

} // namespace korvane
