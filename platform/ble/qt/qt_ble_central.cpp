#include "platform/ble/qt/qt_ble_central.h"

#include "platform/ble/qt/operation_waiter.h"
#include "base/async/deadline.h"
#include "base/async/signal_wait.h"

#include <QBluetoothAddress>
#include <QLoggingCategory>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

#include <algorithm>

Q_LOGGING_CATEGORY(lcQtBle, "korvane.ble.qt", QtInfoMsg)

#ifdef Q_OS_LINUX
using BluezInterfaces = QMap<QString, QVariantMap>;
using BluezObjects = QMap<QDBusObjectPath, BluezInterfaces>;
Q_DECLARE_METATYPE(BluezInterfaces)
Q_DECLARE_METATYPE(BluezObjects)
#endif

namespace korvane {

namespace {

    // codes of failures found by this layer rather than reported by Qt
    constexpr int kUnknownDevice = -1;
    constexpr int kNotConnected = -2;
    constexpr int kNotFound = -3;
    constexpr int kLinkLost = -4;
    constexpr int kDefaultMtu = 23;

    BleUuid toBleUuid(const QBluetoothUuid& uuid) { return BleUuid::parse(uuid.toString(QUuid::WithoutBraces)); }

    QBluetoothUuid toQtUuid(const BleUuid& uuid) { return QBluetoothUuid(QUuid::fromString(uuid.toString())); }

    BleCharacteristic describe(const QLowEnergyCharacteristic& characteristic)
    {
        BleCharacteristic result;
        result.uuid = toBleUuid(characteristic.uuid());
        const auto properties = characteristic.properties();
        result.canRead = properties.testFlag(QLowEnergyCharacteristic::Read);
        result.canWrite = properties.testFlag(QLowEnergyCharacteristic::Write);
        result.canWriteWithoutResponse = properties.testFlag(QLowEnergyCharacteristic::WriteNoResponse);
        result.canNotify = properties.testFlag(QLowEnergyCharacteristic::Notify);
        result.canIndicate = properties.testFlag(QLowEnergyCharacteristic::Indicate);
        return result;
    }

#ifdef Q_OS_LINUX
    void registerBluezTypes()
    {
        static const bool registered = [] {
            qDBusRegisterMetaType<BluezInterfaces>();
            qDBusRegisterMetaType<BluezObjects>();
            return true;
        }();
        Q_UNUSED(registered);
    }

    // BlueZ's answer to ObjectManager.GetManagedObjects: every object it holds, or the D-Bus error
    // name ("org.freedesktop.DBus.Error.NoReply" when it did not answer within `limit`).
    struct BluezAnswer {
        std::optional<BluezObjects> objects;
        QString errorName;
        QString errorMessage;
    };

    QCoro::Task<BluezAnswer> askBluez(std::chrono::milliseconds limit)
    {
        registerBluezTypes();
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected()) {
            co_return BluezAnswer{
                std::nullopt, QStringLiteral("org.freedesktop.DBus.Error.Disconnected"), bus.lastError().message()};
        }
        const QDBusMessage question = QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), QStringLiteral("/"),
            QStringLiteral("org.freedesktop.DBus.ObjectManager"), QStringLiteral("GetManagedObjects"));
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(question, int(limit.count())));
        const std::unique_ptr<QDBusPendingCallWatcher, void (*)(QDBusPendingCallWatcher*)> owner(
            watcher, [](QDBusPendingCallWatcher* w) { w->deleteLater(); });
        if (!watcher->isFinished()) {
            SignalWait signalWait(watcher, &QDBusPendingCallWatcher::finished, limit + std::chrono::milliseconds(100));
            co_await signalWait;
        }
        if (!watcher->isFinished())
            co_return BluezAnswer{std::nullopt, QStringLiteral("org.freedesktop.DBus.Error.NoReply"), {}};
        const QDBusPendingReply<BluezObjects> reply(*watcher);
        if (reply.isError())
            co_return BluezAnswer{std::nullopt, reply.error().name(), reply.error().message()};
        co_return BluezAnswer{reply.value(), {}, {}};
    }

    // Every object BlueZ holds, or none when BlueZ does not answer within `limit`.
    QCoro::Task<std::optional<BluezObjects>> askBluezObjects(std::chrono::milliseconds limit)
    {
        const BluezAnswer answer = co_await askBluez(limit);
        co_return answer.objects;
    }
#endif

} // namespace

QtBleCentral::QtBleCentral(std::shared_ptr<Clock> clock, QtBleCentralTiming timing, QObject* parent)
    : BleCentral(parent)
    , m_clock(std::move(clock))
    , m_timing(timing)
    , m_nextRestartDelay(timing.restartDelay)
{
    m_restartTimer = new QTimer(this);
    m_restartTimer->setSingleShot(true);
    QObject::connect(m_restartTimer, &QTimer::timeout, this, &QtBleCentral::restartDiscovery);
    // held devices are looked at several times per period, so none stays silent much longer than it
    m_heldTimer = new QTimer(this);
    m_heldTimer->setInterval(
        std::max<std::chrono::milliseconds>(std::chrono::milliseconds(1), m_timing.heldDeviceReport / 3));
    QObject::connect(m_heldTimer, &QTimer::timeout, this, [this] { reportHeldDevices(); });
    createLocalDevice();
#ifdef Q_OS_LINUX
    // an adapter plugged in or removed while running (QBluetoothLocalDevice stays bound to the
    // adapter it was made for)
    QDBusConnection bus = QDBusConnection::systemBus();
    for (const char* signal : {"InterfacesAdded", "InterfacesRemoved"}) {
        bus.connect(QStringLiteral("org.bluez"), QStringLiteral("/"),
            QStringLiteral("org.freedesktop.DBus.ObjectManager"), QString::fromLatin1(signal), this,
            SLOT(onBluezObjectsChanged(QDBusMessage)));
    }
#endif
}

QtBleCentral::~QtBleCentral()
{
    m_scanWanted = false;
    if (m_agent != nullptr && m_agent->isActive()) {
        m_agent->stop();
    }
    for (auto& link : m_links) {
        if (link.controller)
            link.controller->disconnectFromDevice();
    }
}

BleError QtBleCentral::error(const QString& operation, int code, const QString& text) const
{
    return BleError(operation, code, kPlatform, text);
}

void QtBleCentral::setDebugLogging(bool on)
{
    m_debug = on;
    // only this back end's category; the process-wide filter rules stay as they are
    const_cast<QLoggingCategory&>(lcQtBle()).setEnabled(QtDebugMsg, on);
}

// ---- scanning

void QtBleCentral::createAgent()
{
    if (m_agent != nullptr)
        return;
    // the default adapter; without one the agent reports an error when started
    m_agent = new QBluetoothDeviceDiscoveryAgent(this);
    // no time limit: discovery runs until stopped
    m_agent->setLowEnergyDiscoveryTimeout(0);
    QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this, &QtBleCentral::onDeviceSeen);
    // every update counts, whatever fields Qt says changed
    QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
        [this](const QBluetoothDeviceInfo& info, QBluetoothDeviceInfo::Fields) { onDeviceSeen(info); });
    QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::finished, this, [this] { onAgentStopped({}); });
    QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
        [this](QBluetoothDeviceDiscoveryAgent::Error) { onAgentStopped(m_agent->errorString()); });
}

QCoro::Task<> QtBleCentral::startScan()
{
    createAgent();
    m_scanWanted = true;
    m_restartTimer->stop();
    m_nextRestartDelay = m_timing.restartDelay;
    if (!m_agent->isActive()) {
        startAgent();
    }
    if (!m_agent->isActive()) {
        // the error was reported through errorOccurred (scan error, restart planned)
        const QString text
            = m_agent->errorString().isEmpty() ? QStringLiteral("discovery did not start") : m_agent->errorString();
        throw error(QStringLiteral("startScan"), int(m_agent->error()), text);
    }
    setScanning(true);
    qCDebug(lcQtBle) << "scan started";
    co_return;
}

QCoro::Task<> QtBleCentral::stopScan()
{
    m_scanWanted = false;
    m_restartTimer->stop();
    if (m_agent != nullptr && m_agent->isActive()) {
        m_agent->stop();
    }
    setScanning(false);
    qCDebug(lcQtBle) << "scan stopped";
    co_return;
}

bool QtBleCentral::isScanning() const { return m_scanning; }

void QtBleCentral::setScanning(bool scanning)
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

void QtBleCentral::onAgentStopped(const QString& errorText)
{
    setScanning(false);
    if (!errorText.isEmpty()) {
        qCDebug(lcQtBle) << "discovery failed:" << errorText;
        Q_EMIT scanError(errorText);
    }
    if (m_scanWanted) {
        scheduleRestart();
        if (!errorText.isEmpty()) {
            // the same failure again (no adapter, adapter off) is not retried at full pace
            m_nextRestartDelay = std::min(m_nextRestartDelay * 2, m_timing.maxRestartDelay);
        }
    }
}

void QtBleCentral::scheduleRestart()
{
    if (!m_restartTimer->isActive()) {
        m_restartTimer->start(m_nextRestartDelay);
    }
}

void QtBleCentral::restartDiscovery()
{
    if (!m_scanWanted || m_agent == nullptr)
        return;
    if (!m_agent->isActive()) {
        startAgent();
    }
    if (m_agent->isActive()) {
        m_nextRestartDelay = m_timing.restartDelay;
        setScanning(true);
    }
}

void QtBleCentral::startAgent()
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
                    if (m_scanWanted)
                        report(info.address().toString(), info);
                }
            },
            Qt::QueuedConnection);
    }
}

void QtBleCentral::onDeviceSeen(const QBluetoothDeviceInfo& info)
{
    // Wanted rather than running: on Linux the devices BlueZ already holds (heard lately, or
    // connected before) are reported from inside QBluetoothDeviceDiscoveryAgent::start(), before
    // discovery counts as started.
    if (!m_scanWanted)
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

void QtBleCentral::report(const QString& id, const QBluetoothDeviceInfo& info)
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

QCoro::Task<> QtBleCentral::reportHeldDevices()
{
#ifdef Q_OS_LINUX
    // BlueZ keeps a device object while it considers the device present and removes it when the
    // device has not been heard for its temporary-device time (or the adapter goes). Devices
    // whose object is still there are reported again with the data last heard; a removed one is
    // not, so it ages out of the device list in the usual time.
    if (m_heldQueryRunning || !m_scanning)
        co_return;
    const std::int64_t now = m_clock->nowMicros();
    const auto period = std::chrono::duration_cast<std::chrono::microseconds>(m_timing.heldDeviceReport).count();
    bool due = false;
    for (auto it = m_lastReport.cbegin(); it != m_lastReport.cend() && !due; ++it)
        due = now - it.value() >= period;
    if (!due)
        co_return;
    QPointer<QtBleCentral> self(this);
    m_heldQueryRunning = true;
    const std::optional<BluezObjects> held = co_await askBluezObjects(m_timing.heldDeviceQueryLimit);
    if (!self)
        co_return;
    self->m_heldQueryRunning = false;
    if (!held || !self->m_scanning)
        co_return;
    const QString deviceInterface = QStringLiteral("org.bluez.Device1");
    const BluezObjects& objects = *held;
    const std::int64_t at = self->m_clock->nowMicros();
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        if (!it.value().contains(deviceInterface))
            continue;
        const QString id
            = QBluetoothAddress(it.value().value(deviceInterface).value(QStringLiteral("Address")).toString())
                  .toString();
        const auto last = self->m_lastReport.constFind(id);
        if (last == self->m_lastReport.constEnd() || at - last.value() < period)
            continue;
        const auto info = self->m_devices.constFind(id);
        if (info != self->m_devices.constEnd())
            self->report(id, info.value());
    }
#else
    // other platforms report every advertisement
    co_return;
#endif
}

// ---- links

QLowEnergyController* QtBleCentral::controllerFor(const QString& remoteId)
{
    Link& link = m_links[remoteId];
    if (link.controller && link.controller->state() != QLowEnergyController::UnconnectedState) {
        return link.controller;
    }
    if (link.controller) {
        link.controller->deleteLater();
    }
    link.services.clear();
    QBluetoothDeviceInfo info = m_devices.value(remoteId);
    if (!info.isValid()) {
        info = QBluetoothDeviceInfo(QBluetoothAddress(remoteId), m_names.value(remoteId), 0);
        info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    }
    auto* controller = QLowEnergyController::createCentral(info, this);
    link.controller = controller;
    QPointer<QLowEnergyController> guard(controller);
    QObject::connect(controller, &QLowEnergyController::stateChanged, this,
        [this, remoteId, guard](QLowEnergyController::ControllerState state) {
            if (!guard || m_links.value(remoteId).controller != guard)
                return;
            const bool up = state == QLowEnergyController::ConnectedState
                || state == QLowEnergyController::DiscoveringState || state == QLowEnergyController::DiscoveredState;
            const auto next = up ? BleConnectionState::Connected : BleConnectionState::Disconnected;
            if (m_states.value(remoteId, BleConnectionState::Disconnected) != next) {
                m_states.insert(remoteId, next);
                qCDebug(lcQtBle) << remoteId << (up ? "connected" : "disconnected");
                Q_EMIT connectionStateChanged(remoteId, next);
            }
            if (state == QLowEnergyController::UnconnectedState) {
                m_links[remoteId].services.clear();
                m_links[remoteId].mtu = kDefaultMtu;
            }
        });
    QObject::connect(controller, &QLowEnergyController::mtuChanged, this, [this, remoteId, guard](int mtu) {
        if (!guard || mtu <= 0 || m_links.value(remoteId).controller != guard)
            return;
        m_links[remoteId].mtu = mtu;
        Q_EMIT mtuChanged(remoteId, mtu);
    });
    return controller;
}

QLowEnergyController* QtBleCentral::connectedController(const QString& operation, const QString& remoteId) const
{
    const auto link = m_links.constFind(remoteId);
    if (link == m_links.constEnd() || !link->controller) {
        throw error(operation, kUnknownDevice, QStringLiteral("device is not connected"));
    }
    if (connectionState(remoteId) != BleConnectionState::Connected) {
        throw error(operation, kNotConnected, QStringLiteral("device is not connected"));
    }
    return link->controller;
}

QLowEnergyService* QtBleCentral::serviceFor(
    const QString& operation, const QString& remoteId, const BleUuid& service) const
{
    connectedController(operation, remoteId);
    QLowEnergyService* found = m_links.value(remoteId).services.value(service);
    if (found == nullptr) {
        throw error(operation, kNotFound, QStringLiteral("service %1 not discovered").arg(service.toString()));
    }
    return found;
}

BleConnectionState QtBleCentral::connectionState(const QString& remoteId) const
{
    return m_states.value(remoteId, BleConnectionState::Disconnected);
}

QCoro::Task<> QtBleCentral::connect(const QString& remoteId, Millis timeout)
{
    const QString id = remoteId;
    if (connectionState(id) == BleConnectionState::Connected) {
        co_return;
    }
    QPointer<QLowEnergyController> controller = controllerFor(id);
    auto waiter = std::make_shared<OperationWaiter>();
    OperationWaiter* w = waiter.get();
    QObject::connect(controller, &QLowEnergyController::connected, w, [w] { w->succeed(); });
    QObject::connect(
        controller, &QLowEnergyController::errorOccurred, w, [w, controller](QLowEnergyController::Error code) {
            w->fail(int(code), controller ? controller->errorString() : QStringLiteral("connection failed"));
        });
    QObject::connect(controller, &QLowEnergyController::disconnected, w,
        [w] { w->fail(kLinkLost, QStringLiteral("disconnected while connecting")); });
    QObject::connect(
        controller, &QObject::destroyed, w, [w] { w->fail(kLinkLost, QStringLiteral("connection abandoned")); });
    qCDebug(lcQtBle) << "connecting" << id;
    controller->connectToDevice();
    co_await waitSettled(waiter, timeout);
    if (!waiter->isDone()) {
        // the attempt is abandoned, not cancelled; no automatic reconnection is asked for
        throw BleTimeoutError(QStringLiteral("connect ") + id);
    }
    if (waiter->failed()) {
        throw error(QStringLiteral("connect"), waiter->code(), waiter->text());
    }
}

QCoro::Task<> QtBleCentral::disconnect(const QString& remoteId, bool)
{
    const QString id = remoteId;
    const auto link = m_links.constFind(id);
    if (link == m_links.constEnd() || !link->controller) {
        co_return;
    }
    QPointer<QLowEnergyController> controller = link->controller;
    if (controller->state() == QLowEnergyController::UnconnectedState) {
        co_return;
    }
    auto waiter = std::make_shared<OperationWaiter>();
    OperationWaiter* w = waiter.get();
    QObject::connect(controller, &QLowEnergyController::disconnected, w, [w] { w->succeed(); });
    QObject::connect(controller, &QObject::destroyed, w, [w] { w->succeed(); });
    controller->disconnectFromDevice();
    co_await waitSettled(waiter, m_timing.disconnectLimit);
    if (!waiter->isDone()) {
        throw BleTimeoutError(QStringLiteral("disconnect ") + id);
    }
}

QCoro::Task<QList<BleService>> QtBleCentral::discoverServices(const QString& remoteId, bool, Millis timeout)
{
    const QString id = remoteId;
    QPointer<QtBleCentral> self(this);
    const QString operation = QStringLiteral("discoverServices");
    QPointer<QLowEnergyController> controller = connectedController(operation, id);
    const std::shared_ptr<Clock> clock = m_clock;
    const auto deadline = clock->now() + timeout;
    if (controller->state() != QLowEnergyController::DiscoveredState) {
        auto waiter = std::make_shared<OperationWaiter>();
        OperationWaiter* w = waiter.get();
        QObject::connect(controller, &QLowEnergyController::discoveryFinished, w, [w] { w->succeed(); });
        QObject::connect(
            controller, &QLowEnergyController::errorOccurred, w, [w, controller](QLowEnergyController::Error code) {
                w->fail(int(code), controller ? controller->errorString() : QStringLiteral("discovery failed"));
            });
        QObject::connect(controller, &QLowEnergyController::disconnected, w,
            [w] { w->fail(kLinkLost, QStringLiteral("the link dropped")); });
        controller->discoverServices();
        co_await waitSettled(waiter, timeLeft(*clock, deadline));
        if (!waiter->isDone())
            throw BleTimeoutError(operation + u' ' + id);
        if (waiter->failed())
            throw error(operation, waiter->code(), waiter->text());
    }
    if (!self || !controller)
        throw error(operation, kLinkLost, QStringLiteral("the link dropped"));

    // details of every service, included ones as well
    QList<QBluetoothUuid> pending = controller->services();
    QHash<BleUuid, QPointer<QLowEnergyService>> objects;
    while (!pending.isEmpty()) {
        const QBluetoothUuid uuid = pending.takeFirst();
        const BleUuid key = toBleUuid(uuid);
        if (objects.contains(key))
            continue;
        QPointer<QLowEnergyService> service = self->m_links.value(id).services.value(key);
        if (!service) {
            service = controller->createServiceObject(uuid, controller);
            if (!service)
                continue;
            QObject::connect(service, &QLowEnergyService::characteristicChanged, self,
                [self, id, key](const QLowEnergyCharacteristic& characteristic, const QByteArray& value) {
                    if (self)
                        Q_EMIT self->valueReceived(id, key, toBleUuid(characteristic.uuid()), value);
                });
        }
        if (service->state() != QLowEnergyService::RemoteServiceDiscovered) {
            auto waiter = std::make_shared<OperationWaiter>();
            OperationWaiter* w = waiter.get();
            QObject::connect(service, &QLowEnergyService::stateChanged, w, [w](QLowEnergyService::ServiceState state) {
                if (state == QLowEnergyService::RemoteServiceDiscovered)
                    w->succeed();
            });
            QObject::connect(service, &QLowEnergyService::errorOccurred, w, [w](QLowEnergyService::ServiceError code) {
                w->fail(int(code), QStringLiteral("service details could not be discovered"));
            });
            QObject::connect(
                service, &QObject::destroyed, w, [w] { w->fail(kLinkLost, QStringLiteral("the link dropped")); });
            service->discoverDetails(QLowEnergyService::SkipValueDiscovery);
            co_await waitSettled(waiter, std::min(timeLeft(*clock, deadline), m_timing.serviceDetailsLimit));
            if (!waiter->isDone())
                throw BleTimeoutError(operation + u' ' + id);
            if (waiter->failed())
                throw error(operation, waiter->code(), waiter->text());
            if (!self || !service)
                throw error(operation, kLinkLost, QStringLiteral("the link dropped"));
        }
        objects.insert(key, service);
        pending.append(service->includedServices());
    }

    std::function<BleService(const QLowEnergyService*, int)> build = [&](const QLowEnergyService* service, int depth) {
        BleService result;
        result.uuid = toBleUuid(service->serviceUuid());
        for (const QLowEnergyCharacteristic& characteristic : service->characteristics()) {
            result.characteristics.append(describe(characteristic));
        }
        if (depth < 4) {
            for (const QBluetoothUuid& included : service->includedServices()) {
                if (const auto* inner = objects.value(toBleUuid(included)).data())
                    result.includedServices.append(build(inner, depth + 1));
            }
        }
        return result;
    };
    QList<BleService> services;
    for (const QBluetoothUuid& uuid : controller->services()) {
        const QLowEnergyService* service = objects.value(toBleUuid(uuid)).data();
        if (service != nullptr && service->type().testFlag(QLowEnergyService::PrimaryService)) {
            services.append(build(service, 0));
        }
    }
    Link& link = self->m_links[id];
    link.services = objects;
    link.discovered = services;
    co_await self->refreshMtu(id);
    co_return services;
}

QList<BleService> QtBleCentral::services(const QString& remoteId) const { return m_links.value(remoteId).discovered; }

QCoro::Task<QByteArray> QtBleCentral::read(
    const QString& remoteId, const BleUuid& serviceUuid, const BleUuid& characteristicUuid, Millis timeout)
{
    const QString operation = QStringLiteral("read");
    QPointer<QLowEnergyService> service = serviceFor(operation, remoteId, serviceUuid);
    const QLowEnergyCharacteristic characteristic = service->characteristic(toQtUuid(characteristicUuid));
    if (!characteristic.isValid())
        throw error(operation, kNotFound, QStringLiteral("characteristic not found"));
    auto waiter = std::make_shared<OperationWaiter>();
    OperationWaiter* w = waiter.get();
    const QBluetoothUuid wanted = characteristic.uuid();
    QObject::connect(service, &QLowEnergyService::characteristicRead, w,
        [w, wanted](const QLowEnergyCharacteristic& read, const QByteArray& value) {
            if (read.uuid() == wanted)
                w->succeed(value);
        });
    QObject::connect(service, &QLowEnergyService::errorOccurred, w,
        [w](QLowEnergyService::ServiceError code) { w->fail(int(code), QStringLiteral("read failed")); });
    QObject::connect(service, &QObject::destroyed, w, [w] { w->fail(kLinkLost, QStringLiteral("the link dropped")); });
    service->readCharacteristic(characteristic);
    co_await waitSettled(waiter, timeout);
    if (!waiter->isDone())
        throw BleTimeoutError(operation + u' ' + remoteId);
    if (waiter->failed())
        throw error(operation, waiter->code(), waiter->text());
    co_return waiter->value();
}

QCoro::Task<> QtBleCentral::write(const QString& remoteId, const BleUuid& serviceUuid,
    const BleUuid& characteristicUuid, const QByteArray& value, bool withResponse, Millis timeout)
{
    const QString operation = QStringLiteral("write");
    QPointer<QLowEnergyService> service = serviceFor(operation, remoteId, serviceUuid);
    const QLowEnergyCharacteristic characteristic = service->characteristic(toQtUuid(characteristicUuid));
    if (!characteristic.isValid())
        throw error(operation, kNotFound, QStringLiteral("characteristic not found"));
    if (!withResponse) {
        service->writeCharacteristic(characteristic, value, QLowEnergyService::WriteWithoutResponse);
        co_return;
    }
    auto waiter = std::make_shared<OperationWaiter>();
    OperationWaiter* w = waiter.get();
    const QBluetoothUuid wanted = characteristic.uuid();
    QObject::connect(service, &QLowEnergyService::characteristicWritten, w,
        [w, wanted](const QLowEnergyCharacteristic& written, const QByteArray&) {
            if (written.uuid() == wanted)
                w->succeed();
        });
    QObject::connect(service, &QLowEnergyService::errorOccurred, w,
        [w](QLowEnergyService::ServiceError code) { w->fail(int(code), QStringLiteral("write failed")); });
    QObject::connect(service, &QObject::destroyed, w, [w] { w->fail(kLinkLost, QStringLiteral("the link dropped")); });
    service->writeCharacteristic(characteristic, value, QLowEnergyService::WriteWithResponse);
    co_await waitSettled(waiter, timeout);
    if (!waiter->isDone())
        throw BleTimeoutError(operation + u' ' + remoteId);
    if (waiter->failed())
        throw error(operation, waiter->code(), waiter->text());
}

QCoro::Task<> QtBleCentral::setSubscription(
    const QString& remoteId, const BleUuid& serviceUuid, const BleUuid& characteristicUuid, BleSubscription mode)
{
    const QString operation = QStringLiteral("setSubscription");
    QPointer<QLowEnergyService> service = serviceFor(operation, remoteId, serviceUuid);
    const QLowEnergyCharacteristic characteristic = service->characteristic(toQtUuid(characteristicUuid));
    if (!characteristic.isValid())
        throw error(operation, kNotFound, QStringLiteral("characteristic not found"));
    const QLowEnergyDescriptor configuration = characteristic.clientCharacteristicConfiguration();
    if (!configuration.isValid()) {
        throw error(operation, kNotFound, QStringLiteral("the characteristic has no client configuration descriptor"));
    }
    auto waiter = std::make_shared<OperationWaiter>();
    OperationWaiter* w = waiter.get();
    QObject::connect(service, &QLowEnergyService::descriptorWritten, w,
        [w](const QLowEnergyDescriptor& descriptor, const QByteArray&) {
            if (descriptor.type() == QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration)
                w->succeed();
        });
    QObject::connect(service, &QLowEnergyService::errorOccurred, w, [w](QLowEnergyService::ServiceError code) {
        w->fail(int(code), QStringLiteral("the client configuration descriptor could not be written"));
    });
    QObject::connect(service, &QObject::destroyed, w, [w] { w->fail(kLinkLost, QStringLiteral("the link dropped")); });
    const QByteArray value = mode == BleSubscription::Indicate ? QLowEnergyCharacteristic::CCCDEnableIndication
        : mode == BleSubscription::Notify                      ? QLowEnergyCharacteristic::CCCDEnableNotification
                                                               : QLowEnergyCharacteristic::CCCDDisable;
    service->writeDescriptor(configuration, value);
    co_await waitSettled(waiter, kDefaultGattTimeout);
    if (!waiter->isDone())
        throw BleTimeoutError(operation + u' ' + remoteId);
    if (waiter->failed())
        throw error(operation, waiter->code(), waiter->text());
}

int QtBleCentral::mtu(const QString& remoteId) const
{
    if (connectionState(remoteId) != BleConnectionState::Connected)
        return kDefaultMtu;
    return m_links.value(remoteId).mtu;
}

QCoro::Task<int> QtBleCentral::requestMtu(const QString& remoteId, int)
{
    // Qt negotiates the MTU itself; the current value is what the link has
    const QString id = remoteId;
    connectedController(QStringLiteral("requestMtu"), id);
    co_await refreshMtu(id);
    co_return mtu(id);
}

QCoro::Task<> QtBleCentral::refreshMtu(QString remoteId)
{
    QPointer<QtBleCentral> self(this);
    const auto link = m_links.constFind(remoteId);
    if (link == m_links.constEnd() || !link->controller)
        co_return;
    int value = link->controller->mtu();
#ifdef Q_OS_LINUX
    if (value <= 0) {
        // BlueZ knows the MTU of the link; it gives it as a property of the device's characteristics
        const std::optional<BluezObjects> objects = co_await askBluezObjects(m_timing.mtuQueryLimit);
        if (!self)
            co_return;
        if (objects) {
            const QString devicePart = QStringLiteral("/dev_") + QString(remoteId).replace(u':', u'_');
            for (auto it = objects->cbegin(); it != objects->cend(); ++it) {
                if (!it.key().path().contains(devicePart))
                    continue;
                const QVariantMap characteristic = it.value().value(QStringLiteral("org.bluez.GattCharacteristic1"));
                if (characteristic.contains(QStringLiteral("MTU"))) {
                    value = std::max(value, characteristic.value(QStringLiteral("MTU")).toInt());
                }
            }
        }
    }
#endif
    if (value <= 0)
        value = kDefaultMtu;
    auto current = self->m_links.find(remoteId);
    if (current == self->m_links.end())
        co_return;
    if (current->mtu != value) {
        current->mtu = value;
        Q_EMIT self->mtuChanged(remoteId, value);
    }
}

// ---- adapter

void QtBleCentral::createLocalDevice()
{
    if (m_local != nullptr) {
        m_local->disconnect(this);
        m_local->deleteLater();
    }
    // the default adapter; invalid when there is none
    m_local = new QBluetoothLocalDevice(this);
    QObject::connect(m_local, &QBluetoothLocalDevice::hostModeStateChanged, this, [this] { updateAdapterState(); });
    updateAdapterState();
}

void QtBleCentral::updateAdapterState()
{
    BleAdapterState state = BleAdapterState::Missing;
    if (m_local != nullptr && m_local->isValid()) {
        state
            = m_local->hostMode() == QBluetoothLocalDevice::HostPoweredOff ? BleAdapterState::Off : BleAdapterState::On;
    }
    if (state == m_adapterState)
        return;
    m_adapterState = state;
    qCDebug(lcQtBle) << "adapter" << int(state);
    Q_EMIT adapterStateChanged(state);
}

void QtBleCentral::onBluezObjectsChanged(const QDBusMessage& message)
{
#ifdef Q_OS_LINUX
    // InterfacesAdded carries a map of interfaces, InterfacesRemoved a list of their names
    const QVariant interfaces = message.arguments().value(1);
    registerBluezTypes();
    const QString adapter = QStringLiteral("org.bluez.Adapter1");
    QStringList names = interfaces.toStringList();
    if (names.isEmpty()) {
        const auto added = qdbus_cast<BluezInterfaces>(interfaces);
        names = added.keys();
    }
    if (names.contains(adapter))
        createLocalDevice();
#else
    Q_UNUSED(message);
#endif
}

BleAdapterState QtBleCentral::adapterState() const { return m_adapterState; }

#ifdef Q_OS_LINUX
QCoro::Task<std::optional<BleUnusable>> QtBleCentral::checkUsable()
{
    co_return co_await checkBluez(m_timing.usableQueryLimit);
}

QCoro::Task<std::optional<BleUnusable>> QtBleCentral::checkBluez(std::chrono::milliseconds limit)
{
    const BluezAnswer answer = co_await askBluez(limit);
    if (!answer.objects) {
        const QString& name = answer.errorName;
        const QString detail = answer.errorMessage.isEmpty() ? name : name + QStringLiteral(": ") + answer.errorMessage;
        if (name.endsWith(QStringLiteral(".AccessDenied")) || name.endsWith(QStringLiteral(".NotPermitted"))
            || name.endsWith(QStringLiteral(".NotAuthorized"))) {
            co_return BleUnusable{BleUnusableCause::NoPermission, detail};
        }
        // no system bus, nobody owning org.bluez, or no answer
        co_return BleUnusable{BleUnusableCause::ServiceNotRunning, detail};
    }
    bool adapter = false;
    for (auto it = answer.objects->cbegin(); it != answer.objects->cend(); ++it) {
        const auto properties = it.value().find(QStringLiteral("org.bluez.Adapter1"));
        if (properties == it.value().cend())
            continue;
        adapter = true;
        if (properties->value(QStringLiteral("Powered")).toBool())
            co_return std::nullopt;
    }
    co_return BleUnusable{adapter ? BleUnusableCause::AdapterOff : BleUnusableCause::NoAdapter, {}};
}
#endif

QCoro::Task<bool> QtBleCentral::requestAdapterPowerOn()
{
    if (m_adapterState == BleAdapterState::Missing || m_local == nullptr)
        co_return false;
    if (m_adapterState == BleAdapterState::Off) {
        // Qt asks the system (BlueZ: the adapter's Powered property); the change arrives as a
        // host mode change
        m_local->powerOn();
    }
    co_return true;
}

} // namespace korvane
