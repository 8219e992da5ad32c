#include "app/features/device/data/scanner/local_bluetooth_scanner.h"

#include "app/constants/white_list_rules.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

namespace korvane {

namespace {

    QString describe(const std::exception& error) { return QString::fromUtf8(error.what()); }

    // Starts the radio's scan without waiting for it; a failure surfaces on the scan-error stream.
    QCoro::Task<> startScanDetached(std::shared_ptr<BleCentral> central)
    {
        try {
            co_await central->startScan();
        } catch (const std::exception&) {
            // reported through BleCentral::scanError, which the scanner prints
        }
    }

} // namespace

LocalBluetoothScanner::LocalBluetoothScanner(std::shared_ptr<BleCentral> central, std::shared_ptr<Clock> clock,
    LocalBluetoothScannerTiming timing, QObject* parent)
    : QObject(parent)
    , m_central(std::move(central))
    , m_clock(std::move(clock))
    , m_timing(timing)
{
    m_central->setDebugLogging(true);
}

LocalBluetoothScanner::~LocalBluetoothScanner() = default;

std::shared_ptr<ScanSnapshotStream> LocalBluetoothScanner::startScan()
{
    m_output = std::make_shared<ScanSnapshotStream>();
    m_scanning = true;
    // listening first: a radio that fails to start says so from inside its start
    listenToScanResults();
    startNativeScan();
    delete m_snapshotTimer;
    m_snapshotTimer = new QTimer(this);
    m_snapshotTimer->setInterval(m_timing.snapshotInterval);
    QObject::connect(m_snapshotTimer, &QTimer::timeout, this, &LocalBluetoothScanner::emitCachedSnapshot);
    m_snapshotTimer->start();
    delete m_rescanTimer;
    m_rescanTimer = nullptr;
    if (!m_central->reportsUnchangedAdvertisements()) {
        m_rescanTimer = new QTimer(this);
        m_rescanTimer->setInterval(m_timing.rescanPeriod);
        QObject::connect(m_rescanTimer, &QTimer::timeout, this, [this] { rescan(); });
        m_rescanTimer->start();
    }
    m_radioPaused = false;
    // cached devices reappear at once instead of after the first interval
    QTimer::singleShot(0, this, &LocalBluetoothScanner::emitCachedSnapshot);
    return m_output;
}

void LocalBluetoothScanner::startNativeScan() { startScanDetached(m_central); }

void LocalBluetoothScanner::listenToScanResults()
{
    m_resultsSubscription.cancel();
    const auto onResult
        = QObject::connect(m_central.get(), &BleCentral::scanResult, this, &LocalBluetoothScanner::onScanResult);
    // the radio's failures and its restarts reach the stream's listener (the radio itself tries
    // again while a scan is wanted)
    const auto onError
        = QObject::connect(m_central.get(), &BleCentral::scanError, this, [this](const QString& message) {
              qWarning().noquote() << QStringLiteral("scanResults stream error: ") + message;
              if (m_scanning && m_output)
                  m_output->fail(message);
          });
    const auto onScanning
        = QObject::connect(m_central.get(), &BleCentral::scanningChanged, this, [this](bool scanning) {
              if (scanning && m_scanning && m_output)
                  m_output->resume();
          });
    m_resultsSubscription = Subscription(std::function<void()>([onResult, onError, onScanning] {
        QObject::disconnect(onResult);
        QObject::disconnect(onError);
        QObject::disconnect(onScanning);
    }));
    // The radio's latest result (lastScanResult()) is not taken in: it was heard before this
    // listen, while the scanner was stopped or before a refresh emptied the cache, and stamped
    // with the time of the listen it would keep a device that has left in the list for 90 s.
}

void LocalBluetoothScanner::onScanResult(const BleScanResult& result)
{
    if (!m_scanning) {
        return;
    }
    const std::int64_t now = m_clock->nowMicros();
    try {
        ingestAdvertisement(result, now);
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("scan ingest failed: ") + describe(error);
    }
}

void LocalBluetoothScanner::updateManufacturerData(BleScanResult& result)
{
    auto& data = result.advertisement.manufacturerData;
    if (data.isEmpty()) {
        const auto cached = m_manufacturerData.constFind(result.peripheral.remoteId);
        if (cached != m_manufacturerData.constEnd()) {
            data = *cached;
        }
        return;
    }
    auto& cache = m_manufacturerData[result.peripheral.remoteId];
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        cache.insert(it.key(), it.value());
    }
    if (cache.size() != data.size()) {
        for (auto it = cache.cbegin(); it != cache.cend(); ++it) {
            if (!data.contains(it.key()))
                data.insert(it.key(), it.value());
        }
    }
}

void LocalBluetoothScanner::ingestAdvertisement(BleScanResult result, std::int64_t timeMicros)
{
    // the packet as received, before the merge fills in what earlier packets carried
    const QMap<std::uint16_t, QByteArray> received = result.advertisement.manufacturerData;
    const BlePacketKind packet = result.packet;
    updateManufacturerData(result);
    const QString& id = result.peripheral.remoteId;
    const auto indexed = m_deviceIndex.constFind(id);
    const bool known = indexed != m_deviceIndex.constEnd() || m_manufacturerData.contains(id);
    if (!korvaneWhiteListRule(result) && !known) {
        return;
    }
    std::size_t at = 0;
    if (indexed != m_deviceIndex.constEnd()) {
        at = *indexed;
    } else {
        at = m_devices.size();
        m_deviceIndex.insert(id, at);
        m_devices.push_back(CachedDevice{});
    }
    CachedDevice& entry = m_devices[at];
    entry.result = std::move(result);
    entry.timeMicros = timeMicros;
    switch (packet) {
    case BlePacketKind::Advertisement:
        entry.raw.advertisement = received;
        break;
    case BlePacketKind::ScanResponse:
        entry.raw.scanResponse = received;
        break;
    case BlePacketKind::Unknown:
        entry.raw.unspecified = received;
        break;
    }
}

void LocalBluetoothScanner::emitCachedSnapshot()
{
    if (!m_scanning || !m_output || m_output->isClosed()) {
        return;
    }
    const std::int64_t now = m_clock->nowMicros();
    QList<BleScanResult> snapshot;
    snapshot.reserve(qsizetype(m_devices.size()));
    bool anyStale = false;
    for (const CachedDevice& entry : m_devices) {
        if (now - entry.timeMicros <= m_timing.maxAge.count()) {
            snapshot.append(entry.result);
        } else {
            anyStale = true;
        }
    }
    if (anyStale) {
        std::erase_if(
            m_devices, [&](const CachedDevice& entry) { return now - entry.timeMicros > m_timing.maxAge.count(); });
        m_deviceIndex.clear();
        for (std::size_t i = 0; i < m_devices.size(); ++i) {
            m_deviceIndex.insert(m_devices[i].result.peripheral.remoteId, i);
        }
    }
    // a listener may stop the scan; keep the stream alive while it is handed the snapshot
    const auto output = m_output;
    output->publish(snapshot);
}

QCoro::Task<> LocalBluetoothScanner::stopScanning()
{
    QPointer<LocalBluetoothScanner> self(this);
    m_scanning = false;
    delete m_snapshotTimer;
    m_snapshotTimer = nullptr;
    delete m_rescanTimer;
    m_rescanTimer = nullptr;
    m_resultsSubscription.cancel();
    const auto central = m_central;
    std::exception_ptr failure;
    try {
        co_await central->stopScan();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && m_output) {
        // close the output even when the radio failed to stop, so no listener waits for ever
        const auto output = std::exchange(m_output, nullptr);
        output->close();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void LocalBluetoothScanner::clearCache()
{
    m_devices.clear();
    m_deviceIndex.clear();
    m_manufacturerData.clear();
}

std::optional<BleScanResult> LocalBluetoothScanner::findScanResult(const QString& remoteId) const
{
    const auto indexed = m_deviceIndex.constFind(remoteId);
    if (indexed == m_deviceIndex.constEnd()) {
        return std::nullopt;
    }
    return m_devices[*indexed].result;
}

std::optional<RawAdvertisementData> LocalBluetoothScanner::findRawAdvertisement(const QString& remoteId) const
{
    const auto indexed = m_deviceIndex.constFind(remoteId);
    if (indexed == m_deviceIndex.constEnd()) {
        return std::nullopt;
    }
    return m_devices[*indexed].raw;
}

QCoro::Task<> LocalBluetoothScanner::pauseRadio()
{
    // Stopped whenever this scanner wants a scan, not only while the radio says it scans: a radio
    // that waits to restart after a failed discovery does not count as scanning, and its restart
    // would come in the middle of the connect.
    const auto central = m_central;
    m_radioPaused = m_scanning;
    if (m_scanning || central->isScanning()) {
        co_await central->stopScan();
    }
}

QCoro::Task<> LocalBluetoothScanner::rescan()
{
    // not while the connection manager holds the radio, nor while the radio is down (it restarts
    // by itself)
    const auto central = m_central;
    if (!m_scanning || m_radioPaused || !central->isScanning()) {
        co_return;
    }
    try {
        co_await central->stopScan();
        co_await central->startScan();
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("rescan failed: ") + describe(error);
    }
}

QCoro::Task<> LocalBluetoothScanner::resumeScanning()
{
    if (!m_scanning || !m_output || m_output->isClosed()) {
        co_return;
    }
    m_radioPaused = false;
    if (!m_resultsSubscription.isActive()) {
        listenToScanResults();
    }
    const auto central = m_central;
    if (!central->isScanning()) {
        try {
            co_await central->startScan();
        } catch (const std::exception& error) {
            qWarning().noquote() << QStringLiteral("resumeScanning failed: ") + describe(error);
        }
    }
}

} // namespace korvane
