#include "platform/ble/qt/qt_discovery.h"

#include "platform/ble/qt/bluez_objects.h"
#include "platform/ble/qt/qt_ble_logging.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace korvane {

QtDiscovery::QtDiscovery(std::shared_ptr<Clock> clock, QtDiscoveryTiming timing, QObject* parent)
    : QObject(parent)
    , m_clock(std::move(clock))
    , m_timing(timing)
    , m_nextRestartDelay(timing.restartDelay)
{
    m_restartTimer = new QTimer(this);
    m_restartTimer->setSingleShot(true);
    QObject::connect(m_restartTimer, &QTimer::timeout, this, &QtDiscovery::restart);
    // held devices are looked at several times per period, so none stays silent much longer than it
    m_heldTimer = new QTimer(this);
    m_heldTimer->setInterval(
        std::max<std::chrono::milliseconds>(std::chrono::milliseconds(1), m_timing.heldDeviceReport / 3));
    QObject::connect(m_heldTimer, &QTimer::timeout, this, [this] { reportHeldDevices(); });
}

QtDiscovery::~QtDiscovery()
{
    m_wanted = false;
    if (m_agent != nullptr && m_agent->isActive()) {
        m_agent->stop();
    }
}

void QtDiscovery::createAgent()
{
    if (m_agent != nullptr)
        return;
    // the default adapter; without one the agent reports an error when started
    m_agent = new QBluetoothDeviceDiscoveryAgent(this);
    // no time limit: discovery runs until stopped
    m_agent->setLowEnergyDiscoveryTimeout(0);
    QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this, &QtDiscovery::onDeviceSeen);
    // every update counts, whatever fields Qt says changed
    QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
        [this](const QBluetoothDeviceInfo& info, QBluetoothDeviceInfo::Fields) { onDeviceSeen(info); });
    QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::finished, this, [this] { onAgentStopped({}); });
    QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
        [this](QBluetoothDeviceDiscoveryAgent::Error) { onAgentStopped(m_agent->errorString()); });
}

void QtDiscovery::start()
{
    createAgent();
    m_wanted = true;
    m_restartTimer->stop();
    m_nextRestartDelay = m_timing.restartDelay;
    if (!m_agent->isActive()) {
        startAgent();
    }
    if (!m_agent->isActive()) {
        // the error was reported through errorOccurred (scan error, restart planned)
        const QString text
            = m_agent->errorString().isEmpty() ? QStringLiteral("discovery did not start") : m_agent->errorString();
        throw BleError(QStringLiteral("startScan"), int(m_agent->error()), QStringLiteral("qt"), text);
    }
    setScanning(true);
    qCDebug(lcQtBle) << "scan started";
    confirmDiscovery();
}

void QtDiscovery::stop()
{
    m_wanted = false;
    m_restartTimer->stop();
    if (m_agent != nullptr && m_agent->isActive()) {
        m_agent->stop();
    }
    setScanning(false);
    qCDebug(lcQtBle) << "scan stopped";
}

void QtDiscovery::setScanning(bool scanning)
{
    if (m_scanning == scanning)
        return;
    m_scanning = scanning;
    if (scanning) {
        m_heldTimer->start();
    } else {
        m_heldTimer->stop();
    }
    Q_EMIT scanningChanged(scanning);
}

void QtDiscovery::onAgentStopped(const QString& errorText)
{
    setScanning(false);
    if (!errorText.isEmpty()) {
        qCDebug(lcQtBle) << "discovery failed:" << errorText;
        Q_EMIT scanError(errorText);
    }
    if (m_wanted) {
        scheduleRestart();
        if (!errorText.isEmpty()) {
            // the same failure again (no adapter, adapter off) is not retried at full pace
            m_nextRestartDelay = std::min(m_nextRestartDelay * 2, m_timing.maxRestartDelay);
        }
    }
}

void QtDiscovery::interrupt(const QString& reason)
{
    if (m_agent == nullptr || !m_agent->isActive())
        return;
    qCDebug(lcQtBle) << "discovery interrupted:" << reason;
    // the agent's own stop report ("finished" or "canceled") must not plan a quick restart
    m_agent->disconnect(this);
    m_agent->stop();
    m_agent->deleteLater();
    m_agent = nullptr;
    onAgentStopped(reason);
}

void QtDiscovery::resume(bool freshAgent)
{
    if (freshAgent && m_agent != nullptr && !m_agent->isActive()) {
        m_agent->disconnect(this);
        m_agent->deleteLater();
        m_agent = nullptr;
    }
    if (!m_wanted || (m_agent != nullptr && m_agent->isActive()))
        return;
    m_restartTimer->stop();
    m_nextRestartDelay = m_timing.restartDelay;
    restart();
}

void QtDiscovery::scheduleRestart()
{
    if (!m_restartTimer->isActive()) {
        m_restartTimer->start(m_nextRestartDelay);
    }
}

void QtDiscovery::restart()
{
    if (!m_wanted)
        return;
    createAgent();
    if (!m_agent->isActive()) {
        startAgent();
    }
    if (m_agent->isActive()) {
        m_nextRestartDelay = m_timing.restartDelay;
        setScanning(true);
        confirmDiscovery();
    }
}

void QtDiscovery::startAgent()
{
    // Devices reported from inside start() reach the listeners once the caller has finished
    // (a listener usually subscribes right after asking for the scan).
    m_starting = true;
    m_agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    m_starting = false;
    if (!m_heldAtStart.isEmpty()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                const auto held = std::exchange(m_heldAtStart, {});
                for (const QBluetoothDeviceInfo& info : held) {
                    if (m_wanted)
                        report(info.address().toString(), info);
                }
            },
            Qt::QueuedConnection);
    }
}

void QtDiscovery::onDeviceSeen(const QBluetoothDeviceInfo& info)
{
    // Wanted rather than running: on Linux the devices BlueZ already holds (heard lately, or
    // connected before) are reported from inside QBluetoothDeviceDiscoveryAgent::start(), before
    // discovery counts as started.
    if (!m_wanted)
        return;
    const QString id = info.address().toString();
    if (!info.name().isEmpty()) {
        m_names.insert(id, info.name());
    }
    m_devices.insert(id, info);
    if (m_starting) {
        m_heldAtStart.append(info);
        return;
    }
    report(id, info);
}

void QtDiscovery::report(const QString& id, const QBluetoothDeviceInfo& info)
{
    BleScanResult result;
    result.peripheral.remoteId = id;
    result.peripheral.platformName = m_names.value(id);
    // every company of the advertisement, each with its latest payload
    for (const quint16 company : info.manufacturerIds()) {
        result.advertisement.manufacturerData.insert(company, info.manufacturerData(company));
    }
    result.rssi = info.rssi();
    result.timeStampMicros = m_clock->nowMicros();
    m_lastReport.insert(id, result.timeStampMicros);
    m_lastScanResult = result;
    Q_EMIT scanResult(result);
}

void QtDiscovery::confirmDiscovery()
{
#ifdef Q_OS_LINUX
    // Qt's BlueZ agent does not look at the answer to its StartDiscovery: a refusal (the adapter
    // not ready, a bus policy that keeps this user away) leaves it active with nothing to hear.
    // Asking once more on the same connection tells: "InProgress" while the adapter discovers
    // (this client's discovery runs) or a new discovery session are fine, any other answer is the
    // refusal, reported as the scan's failure. Callbacks rather than a coroutine: each step ends
    // with this object, whenever it goes.
    QPointer<QBluetoothDeviceDiscoveryAgent> agent = m_agent;
    const auto stillThisDiscovery = [this, agent] { return agent && agent == m_agent && agent->isActive(); };
    const auto limit = m_timing.heldDeviceQueryLimit;
    bluez::askManagedObjects(this, limit, [this, stillThisDiscovery, limit](const bluez::Answer& answer) {
        if (!stillThisDiscovery() || !answer.objects)
            return;
        const QString adapter = bluez::defaultAdapterPath(*answer.objects);
        if (adapter.isEmpty())
            return;
        bluez::callAdapter(this, adapter, QStringLiteral("StartDiscovery"), limit,
            [this, stillThisDiscovery, limit, adapter](const QString& errorName, const QString& errorMessage) {
                if (!stillThisDiscovery() || errorName.isEmpty())
                    return;
                if (!errorName.endsWith(QStringLiteral(".InProgress"))) {
                    interrupt(bluez::refusalText(errorName, errorMessage));
                    return;
                }
                // this client's discovery runs, unless the adapter says it discovers nothing
                bluez::askManagedObjects(this, limit,
                    [this, stillThisDiscovery, adapter, errorName, errorMessage](const bluez::Answer& now) {
                        if (!stillThisDiscovery() || !now.objects)
                            return;
                        const QVariantMap properties = now.objects->value(adapter).value(bluez::kAdapterInterface);
                        if (!properties.value(QStringLiteral("Discovering")).toBool())
                            interrupt(bluez::refusalText(errorName, errorMessage));
                    });
            });
    });
#endif
}

void QtDiscovery::reportHeldDevices()
{
#ifdef Q_OS_LINUX
    // BlueZ keeps a device object while it considers the device present and removes it when the
    // device has not been heard for its temporary-device time (or the adapter goes). Devices
    // whose object is still there are reported again with the data last heard; a removed one is
    // not, so it ages out of the device list in the usual time.
    if (m_heldQueryRunning || !m_scanning)
        return;
    const std::int64_t now = m_clock->nowMicros();
    const auto period = std::chrono::duration_cast<std::chrono::microseconds>(m_timing.heldDeviceReport).count();
    bool due = false;
    for (auto it = m_lastReport.cbegin(); it != m_lastReport.cend() && !due; ++it)
        due = now - it.value() >= period;
    if (!due)
        return;
    m_heldQueryRunning = true;
    bluez::askManagedObjects(this, m_timing.heldDeviceQueryLimit, [this, period](const bluez::Answer& answer) {
        m_heldQueryRunning = false;
        if (!answer.objects || !m_scanning)
            return;
        const std::int64_t at = m_clock->nowMicros();
        for (const QString& id : bluez::deviceAddresses(*answer.objects)) {
            const auto last = m_lastReport.constFind(id);
            if (last == m_lastReport.constEnd() || at - last.value() < period)
                continue;
            const auto info = m_devices.constFind(id);
            if (info != m_devices.constEnd())
                report(id, info.value());
        }
    });
#endif
    // other platforms report every advertisement
}

} // namespace korvane
