#pragma once

#include "platform/ble/ble_central.h"

#include <QList>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <optional>

namespace korvane {

// The stream of cached-device snapshots that startScan() opens: a broadcast source whose
// listeners get each list published while they are connected. It is closed by stopScanning().
class ScanSnapshotStream : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool isClosed() const { return m_closed; }
    void publish(const QList<korvane::BleScanResult>& results)
    {
        if (!m_closed)
            Q_EMIT snapshot(results);
    }
    // the radio's scan failed (the stream stays open: the radio tries again by itself)
    void fail(const QString& reason)
    {
        if (!m_closed)
            Q_EMIT failed(reason);
    }
    // the radio scans again
    void resume()
    {
        if (!m_closed)
            Q_EMIT resumed();
    }
    void close()
    {
        if (!m_closed) {
            m_closed = true;
            Q_EMIT closed();
        }
    }

Q_SIGNALS:
    void snapshot(const QList<korvane::BleScanResult>& results);
    void failed(const QString& reason);
    void resumed();
    void closed();

private:
    bool m_closed = false;
};

// The manufacturer data of a device's last packets as they were received (before the scanner
// merges them), per kind of packet: company identifier → payload after the identifier. A kind
// never received is none; a packet without manufacturer data gives an empty map.
struct RawAdvertisementData {
    std::optional<QMap<std::uint16_t, QByteArray>> advertisement;
    std::optional<QMap<std::uint16_t, QByteArray>> scanResponse;
    // what a radio that does not tell the two apart reported
    std::optional<QMap<std::uint16_t, QByteArray>> unspecified;

    bool isEmpty() const { return !advertisement && !scanResponse && !unspecified; }
};

// Keeps the latest scan result of every admitted device and publishes the cache periodically.
class DeviceScanner {
public:
    virtual ~DeviceScanner() = default;

    // Starts scanning at once and gives the snapshot stream (shared; replaced by a later start).
    virtual std::shared_ptr<ScanSnapshotStream> startScan() = 0;
    virtual QCoro::Task<> stopScanning() = 0;
    virtual void clearCache() = 0;
    // the cached result of the device, or none when it is not (or no longer) cached
    virtual std::optional<BleScanResult> findScanResult(const QString& remoteId) const = 0;
    // the device's last packets as received, or none when it is not cached (or not kept)
    virtual std::optional<RawAdvertisementData> findRawAdvertisement(const QString& remoteId) const
    {
        Q_UNUSED(remoteId);
        return std::nullopt;
    }
    // Stops the radio's scan while the cache keeps being published.
    virtual QCoro::Task<> pauseRadio() = 0;
    // Restarts the radio's scan when a scan is under way.
    virtual QCoro::Task<> resumeScanning() = 0;
};

} // namespace korvane
