/*
 * Presents Qt's Bluetooth classes as one BLE central by handing each call to one of three child
 * objects: discovery, links or adapter watch. Results travel back by signal: the children's scan,
 * connection, value and MTU signals are connected straight to the central's own. Adapter and
 * service changes are the exception: they pass through handlers here, which stop or resume
 * discovery, so neither child needs to know the other. Links read what discovery has heard, which
 * fixes the order in which both are made and destroyed.
 */
#include "platform/ble/qt/qt_ble_central.h"

#include "platform/ble/qt/bluez_objects.h"

#include "platform/ble/qt/qt_ble_logging.h"

// The threshold is info, so this category's debug lines stay silent until setDebugLogging(true).
Q_LOGGING_CATEGORY(lcQtBle, "korvane.ble.qt", QtInfoMsg)

namespace korvane {

QtBleCentral::QtBleCentral(std::shared_ptr<Clock> clock, QtBleCentralTiming timing, QObject* parent)
    : BleCentral(parent)
    , m_timing(timing)
{
    m_discovery = new QtDiscovery(clock, timing.discovery, this);
    // Links keep a reference to discovery, so discovery has to exist first.
    m_links = new QtLinks(*m_discovery, clock, timing.links, this);
    m_adapter = new QtAdapterWatch(this);
    QObject::connect(m_discovery, &QtDiscovery::scanResult, this, &BleCentral::scanResult);
    QObject::connect(m_discovery, &QtDiscovery::scanningChanged, this, &BleCentral::scanningChanged);
    QObject::connect(m_discovery, &QtDiscovery::scanError, this, &BleCentral::scanError);
    QObject::connect(m_links, &QtLinks::connectionStateChanged, this, &BleCentral::connectionStateChanged);
    QObject::connect(m_links, &QtLinks::valueReceived, this, &BleCentral::valueReceived);
    QObject::connect(m_links, &QtLinks::mtuChanged, this, &BleCentral::mtuChanged);
    // The watch has already worked out its first state in its constructor, before this connection
    // exists. That state is therefore not announced; a caller reads it through adapterState().
    QObject::connect(m_adapter, &QtAdapterWatch::stateChanged, this, &QtBleCentral::onAdapterStateChanged);
    QObject::connect(m_adapter, &QtAdapterWatch::serviceRunningChanged, this, &QtBleCentral::onServiceRunningChanged);
}

// the parts are children: links go down before discovery, whose heard devices they read
QtBleCentral::~QtBleCentral()
{
    // Done by hand because QObject's own child cleanup would not put links first. The adapter
    // watch depends on neither and is left to that cleanup.
    delete std::exchange(m_links, nullptr);
    delete std::exchange(m_discovery, nullptr);
}

void QtBleCentral::setDebugLogging(bool on)
{
    // only this back end's category; the process-wide filter rules stay as they are
    const_cast<QLoggingCategory&>(lcQtBle()).setEnabled(QtDebugMsg, on);
}

// Discovery is dealt with before the signal goes out, so a listener that asks isScanning() already
// gets the answer for the new state.
void QtBleCentral::onAdapterStateChanged(BleAdapterState state)
{
    if (state == BleAdapterState::On) {
        // an adapter back or switched on again: a wanted scan goes on now, not after its pause
        m_discovery->resume(false);
    } else {
        // discovery that Qt still counts as running hears nothing now
        m_discovery->interrupt(state == BleAdapterState::Off ? QStringLiteral("Device is powered off")
                                                             : QStringLiteral("Cannot find valid Bluetooth adapter."));
    }
    Q_EMIT adapterStateChanged(state);
}

// When the service stops, the watch reports the missing adapter first, and that may already have
// interrupted discovery. The second interrupt then finds no active agent and returns, so the scan
// error is not sent twice.
void QtBleCentral::onServiceRunningChanged(bool running)
{
    if (running) {
        // a new bluetoothd holds no discovery session of ours: the agent is made anew
        m_discovery->resume(true);
    } else {
        m_discovery->interrupt(QStringLiteral("The Bluetooth service is not running."));
    }
}

// A BleError thrown by start() is kept in the task and reaches the caller at co_await. The scan
// stays wanted even then, until stopScan().
QCoro::Task<> QtBleCentral::startScan()
{
    m_discovery->start();
    co_return;
}

QCoro::Task<> QtBleCentral::stopScan()
{
    m_discovery->stop();
    co_return;
}

// False also during the pause before a restart, although the scan is still wanted.
bool QtBleCentral::isScanning() const { return m_discovery->isScanning(); }

std::optional<BleScanResult> QtBleCentral::lastScanResult() const { return m_discovery->lastScanResult(); }

QString QtBleCentral::platformName(const QString& remoteId) const { return m_discovery->platformName(remoteId); }

bool QtBleCentral::hasHeard(const QString& remoteId) const { return m_discovery->hasHeard(remoteId); }

bool QtBleCentral::reportsUnchangedAdvertisements() const
{
#ifdef Q_OS_WIN
    return false;
#else
    return true;
#endif
}

// The id is a reference, but QtLinks copies it before its first suspension.
QCoro::Task<> QtBleCentral::connect(const QString& remoteId, Millis timeout)
{
    co_await m_links->connect(remoteId, timeout);
}

// The second argument is ignored: the disconnect is asked for at once and does not queue behind
// running operations.
QCoro::Task<> QtBleCentral::disconnect(const QString& remoteId, bool) { co_await m_links->disconnect(remoteId); }

BleConnectionState QtBleCentral::connectionState(const QString& remoteId) const
{
    return m_links->connectionState(remoteId);
}

QCoro::Task<QList<BleService>> QtBleCentral::discoverServices(const QString& remoteId, bool, Millis timeout)
{
    co_return co_await m_links->discoverServices(remoteId, timeout);
}

QList<BleService> QtBleCentral::services(const QString& remoteId) const { return m_links->services(remoteId); }

QCoro::Task<QByteArray> QtBleCentral::read(
    const QString& remoteId, const BleUuid& service, const BleUuid& characteristic, Millis timeout)
{
    co_return co_await m_links->read(remoteId, service, characteristic, timeout);
}

QCoro::Task<> QtBleCentral::write(const QString& remoteId, const BleUuid& service, const BleUuid& characteristic,
    const QByteArray& value, bool withResponse, Millis timeout)
{
    co_await m_links->write(remoteId, service, characteristic, value, withResponse, timeout);
}

QCoro::Task<> QtBleCentral::setSubscription(
    const QString& remoteId, const BleUuid& service, const BleUuid& characteristic, BleSubscription mode)
{
    co_await m_links->setSubscription(remoteId, service, characteristic, mode);
}

int QtBleCentral::mtu(const QString& remoteId) const { return m_links->mtu(remoteId); }

// The wanted size is ignored. Fails with BleError when the device is not connected.
QCoro::Task<int> QtBleCentral::requestMtu(const QString& remoteId, int)
{
    // Qt negotiates the MTU itself; the current value is what the link has
    co_return co_await m_links->currentMtu(remoteId);
}

BleAdapterState QtBleCentral::adapterState() const { return m_adapter->state(); }

// True means the adapter is on or has been asked to switch on; the actual change arrives through
// adapterStateChanged.
QCoro::Task<bool> QtBleCentral::requestAdapterPowerOn() { co_return m_adapter->requestPowerOn(); }

#ifdef Q_OS_LINUX
QCoro::Task<std::optional<BleUnusable>> QtBleCentral::checkUsable()
{
    co_return co_await checkBluez(m_timing.usableQueryLimit);
}

QCoro::Task<std::optional<BleUnusable>> QtBleCentral::checkBluez(std::chrono::milliseconds limit)
{
    const bluez::Answer answer = co_await bluez::managedObjects(limit);
    co_return bluez::usability(answer);
}
#endif

} // namespace korvane
