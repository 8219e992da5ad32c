#pragma once

#include "platform/ble/ble_central.h"

namespace korvane {

// BleCentral over Qt Bluetooth (BlueZ on Linux, WinRT on Windows).
class QtBleCentral : public BleCentral {
    Q_OBJECT
public:
    explicit QtBleCentral(QObject* parent = nullptr);
    ~QtBleCentral() override;

    void setDebugLogging(bool on) override;
    QCoro::Task<> startScan() override;
    QCoro::Task<> stopScan() override;
    bool isScanning() const override;
    std::optional<BleScanResult> lastScanResult() const override;
    QString platformName(const QString& remoteId) const override;
    QCoro::Task<> connect(const QString& remoteId, Millis timeout) override;
    QCoro::Task<> disconnect(const QString& remoteId, bool queued) override;
    BleConnectionState connectionState(const QString& remoteId) const override;
    QCoro::Task<QList<BleService>> discoverServices(const QString& remoteId, bool subscribeToServicesChanged,
                                                    Millis timeout) override;
    QList<BleService> services(const QString& remoteId) const override;
    QCoro::Task<QByteArray> read(const QString& remoteId, const BleUuid& service, const BleUuid& characteristic,
                                 Millis timeout) override;
    QCoro::Task<> write(const QString& remoteId, const BleUuid& service, const BleUuid& characteristic,
                        const QByteArray& value, bool withResponse, Millis timeout) override;
    QCoro::Task<> setNotifications(const QString& remoteId, const BleUuid& service, const BleUuid& characteristic,
                                   bool enable) override;
    int mtu(const QString& remoteId) const override;
    QCoro::Task<int> requestMtu(const QString& remoteId, int mtu) override;
};

} // namespace korvane
