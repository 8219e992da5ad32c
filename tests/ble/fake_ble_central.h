/*
 * Replaces the real radio with one that a test drives and inspects directly. A test pushes results
 * with advertise, sets failStart to make the next starts fail, and reads the counters to see how
 * often the scanner called the radio. The coroutine methods never suspend, so their effect is
 * complete when the call returns. Connection and service calls do nothing and give fixed or empty
 * answers.
 */
#pragma once

#include "platform/ble/ble_central.h"

#include <stdexcept>

namespace korvane::test {

// A radio driven by hand: tests push advertisements and script scan start failures.
class FakeBleCentral : public BleCentral {
    Q_OBJECT
public:
    int startCount = 0;
    int stopCount = 0;
    bool failStart = false;
    bool debugLogging = false;

    void advertise(const BleScanResult& result)
    {
        // Stored before the signal, so a slot that asks for lastScanResult() already gets this
        // one. It is sent even while not scanning, which lets tests check that a stopped scanner
        // ignores it.
        m_last = result;
        Q_EMIT scanResult(result);
    }

    void setDebugLogging(bool on) override { debugLogging = on; }
    QCoro::Task<> startScan() override
    {
        // Counted before the failure check, so failed starts count too.
        ++startCount;
        if (failStart) {
            // A failed start is reported twice, by signal and by exception, and leaves m_scanning
            // as it was.
            Q_EMIT scanError(QStringLiteral("adapter is off"));
            throw BleError(QStringLiteral("startScan"), 1, QStringLiteral("fake"), QStringLiteral("adapter is off"));
        }
        m_scanning = true;
        co_return;
    }
    QCoro::Task<> stopScan() override
    {
        ++stopCount;
        m_scanning = false;
        co_return;
    }
    bool isScanning() const override { return m_scanning; }
    std::optional<BleScanResult> lastScanResult() const override { return m_last; }
    QString platformName(const QString&) const override { return {}; }
    QCoro::Task<> connect(const QString&, Millis) override { co_return; }
    QCoro::Task<> disconnect(const QString&, bool) override { co_return; }
    BleConnectionState connectionState(const QString&) const override { return BleConnectionState::Disconnected; }
    QCoro::Task<QList<BleService>> discoverServices(const QString&, bool, Millis) override { co_return {}; }
    QList<BleService> services(const QString&) const override { return {}; }
    QCoro::Task<QByteArray> read(const QString&, const BleUuid&, const BleUuid&, Millis) override { co_return {}; }
    QCoro::Task<> write(const QString&, const BleUuid&, const BleUuid&, const QByteArray&, bool, Millis) override
    {
        co_return;
    }
    QCoro::Task<> setSubscription(const QString&, const BleUuid&, const BleUuid&, BleSubscription) override
    {
        co_return;
    }
    bool hasHeard(const QString&) const override { return true; }
    BleAdapterState adapterState() const override { return BleAdapterState::On; }
    QCoro::Task<bool> requestAdapterPowerOn() override { co_return false; }
    int mtu(const QString&) const override { return 23; }
    // Grants 23 whatever is asked, in agreement with mtu().
    QCoro::Task<int> requestMtu(const QString&, int) override { co_return 23; }

private:
    bool m_scanning = false;
    std::optional<BleScanResult> m_last;
};

// Builds a result with just the fields the scanner tests vary; everything else, such as the packet
// kind, keeps its default.
inline BleScanResult scanResult(
    const QString& id, QMap<std::uint16_t, QByteArray> data, const QString& name = {}, int rssi = -60)
{
    BleScanResult result;
    result.peripheral.remoteId = id;
    result.peripheral.platformName = name;
    result.advertisement.manufacturerData = std::move(data);
    result.rssi = rssi;
    return result;
}

} // namespace korvane::test
