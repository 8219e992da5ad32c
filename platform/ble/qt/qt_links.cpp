/*
 * Drives Qt's low-energy controllers and turns their signals into awaitable operations. Each
 * remote id has a Link entry holding its controller, service objects, last discovered description
 * and MTU, while m_states holds the connection state last announced. The order of use is connect,
 * then discoverServices, then read, write or setSubscription, since these look up the service
 * objects that discovery stored. An operation hooks a waiter to the relevant Qt signals, sends its
 * request and waits with a limit: silence becomes BleTimeoutError, a reported failure BleError.
 * Coroutines may resume after objects have gone, hence the QPointers and repeated lookups.
 */
#include "platform/ble/qt/qt_links.h"

#include "base/async/deadline.h"
#include "platform/ble/qt/bluez_objects.h"
#include "platform/ble/qt/operation_waiter.h"
#include "platform/ble/qt/qt_ble_logging.h"
#include "platform/ble/qt/qt_discovery.h"

#include <QBluetoothAddress>

#include <algorithm>
#include <functional>

namespace korvane {

namespace {

    // codes of failures found by this layer rather than reported by Qt
    constexpr int kUnknownDevice = -1;
    // Negative, so these codes cannot be mistaken for Qt's error enums, which count up from zero.
    // This one means a controller exists but its link is not up; kUnknownDevice means there is no
    // controller. Both carry the same text, so the code alone tells them apart.
    constexpr int kNotConnected = -2;
    constexpr int kNotFound = -3;
    constexpr int kLinkLost = -4;
    // The ATT default for low energy, assumed until a larger value is known. It leaves 20 bytes
    // for the value in a notification or a plain write, after 3 bytes of header.
    constexpr int kDefaultMtu = 23;

    BleUuid toBleUuid(const QBluetoothUuid& uuid) { return BleUuid::parse(uuid.toString(QUuid::WithoutBraces)); }

    // QUuid::fromString gives a null UUID for text it cannot read, so this relies on
    // BleUuid::toString giving the full form.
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

} // namespace

// Discovery is kept by reference and has to outlive this object.
QtLinks::QtLinks(const QtDiscovery& discovery, std::shared_ptr<Clock> clock, QtLinksTiming timing, QObject* parent)
    : QObject(parent)
    , m_discovery(discovery)
    , m_clock(std::move(clock))
    , m_timing(timing)
{
}

// The controllers are children and would be deleted anyway; this asks for the links to be closed
// first.
QtLinks::~QtLinks()
{
    for (auto& link : m_links) {
        if (link.controller)
            link.controller->disconnectFromDevice();
    }
}

BleError QtLinks::error(const QString& operation, int code, const QString& text) const
{
    return BleError(operation, code, QStringLiteral("qt"), text);
}

// Gives the controller to connect with. One in any state but unconnected is reused, so a second
// connect during an attempt joins that attempt. An unconnected one is replaced, and its service
// objects are dropped from the entry because they are its children and go with it.
QLowEnergyController* QtLinks::controllerFor(const QString& remoteId)
{
    Link& link = m_links[remoteId];
    if (link.controller && link.controller->state() != QLowEnergyController::UnconnectedState) {
        return link.controller;
    }
    if (link.controller) {
        // Deferred, because this may run inside a slot called by that very controller. Its
        // destroyed signal later fails a connect still waiting on it.
        link.controller->deleteLater();
    }
    link.services.clear();
    QBluetoothDeviceInfo info = m_discovery.deviceInfo(remoteId);
    // A device discovery has not heard can still be connected by address. The low-energy flag is
    // set by hand because an address alone does not carry it.
    if (!info.isValid()) {
        info = QBluetoothDeviceInfo(QBluetoothAddress(remoteId), m_discovery.platformName(remoteId), 0);
        info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    }
    auto* controller = QLowEnergyController::createCentral(info, this);
    link.controller = controller;
    QPointer<QLowEnergyController> guard(controller);
    QObject::connect(controller, &QLowEnergyController::stateChanged, this,
        [this, remoteId, guard](QLowEnergyController::ControllerState state) {
            // A replaced controller may still send signals until it is deleted. Without this check
            // its late unconnected state would wipe the services and MTU of its successor.
            if (!guard || m_links.value(remoteId).controller != guard)
                return;
            // Discovering and discovered are stages of a live link, so moving between them
            // announces nothing. Connecting and closing count as disconnected: in connected,
            // closing, unconnected the change is announced at closing, and unconnected adds no
            // second signal.
            const bool up = state == QLowEnergyController::ConnectedState
                || state == QLowEnergyController::DiscoveringState || state == QLowEnergyController::DiscoveredState;
            const auto next = up ? BleConnectionState::Connected : BleConnectionState::Disconnected;
            if (m_states.value(remoteId, BleConnectionState::Disconnected) != next) {
                // Stored before the signal, so a listener that asks connectionState() sees the new
                // value.
                m_states.insert(remoteId, next);
                qCDebug(lcQtBle) << remoteId << (up ? "connected" : "disconnected");
                Q_EMIT connectionStateChanged(remoteId, next);
            }
            if (state == QLowEnergyController::UnconnectedState) {
                // Service objects belong to one link, so after a reconnect discoverServices has to
                // run again before any read or write. The description returned by services() is
                // left in place.
                m_links[remoteId].services.clear();
                m_links[remoteId].mtu = kDefaultMtu;
            }
        });
    QObject::connect(controller, &QLowEnergyController::mtuChanged, this, [this, remoteId, guard](int mtu) {
        // Zero or less means Qt does not know the size; the stored value is kept.
        if (!guard || mtu <= 0 || m_links.value(remoteId).controller != guard)
            return;
        m_links[remoteId].mtu = mtu;
        Q_EMIT mtuChanged(remoteId, mtu);
    });
    return controller;
}

// The common gate of operations that need a link: returns the controller or throws.
QLowEnergyController* QtLinks::connectedController(const QString& operation, const QString& remoteId) const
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

// The first call is made for its check alone. A service that was not discovered on the current
// link and one whose object has since been deleted both end as kNotFound, as the stored pointers
// turn null with their objects.
QLowEnergyService* QtLinks::serviceFor(const QString& operation, const QString& remoteId, const BleUuid& service) const
{
    connectedController(operation, remoteId);
    QLowEnergyService* found = m_links.value(remoteId).services.value(service);
    if (found == nullptr) {
        throw error(operation, kNotFound, QStringLiteral("service %1 not discovered").arg(service.toString()));
    }
    return found;
}

BleConnectionState QtLinks::connectionState(const QString& remoteId) const
{
    return m_states.value(remoteId, BleConnectionState::Disconnected);
}

QCoro::Task<> QtLinks::connect(const QString& remoteId, BleCentral::Millis timeout)
{
    // The parameter is a reference that may be gone when the coroutine resumes, so the id is
    // copied into its frame.
    const QString id = remoteId;
    if (connectionState(id) == BleConnectionState::Connected) {
        co_return;
    }
    QPointer<QLowEnergyController> controller = controllerFor(id);
    auto waiter = std::make_shared<OperationWaiter>();
    // The lambdas hold a raw pointer on purpose: a shared one would let the connection keep the
    // waiter alive. As the waiter is also the receiver, Qt drops the connections when it is
    // destroyed, so the pointer cannot dangle.
    OperationWaiter* w = waiter.get();
    QObject::connect(controller, &QLowEnergyController::connected, w, [w] { w->succeed(); });
    QObject::connect(
        controller, &QLowEnergyController::errorOccurred, w, [w, controller](QLowEnergyController::Error code) {
            w->fail(int(code), controller ? controller->errorString() : QStringLiteral("connection failed"));
        });
    // A link can end before it was ever up; without this the caller would wait out the full
    // timeout.
    QObject::connect(controller, &QLowEnergyController::disconnected, w,
        [w] { w->fail(kLinkLost, QStringLiteral("disconnected while connecting")); });
    QObject::connect(
        controller, &QObject::destroyed, w, [w] { w->fail(kLinkLost, QStringLiteral("connection abandoned")); });
    qCDebug(lcQtBle) << "connecting" << id;
    // Comes after the hooks, since Qt can report an error from inside this call.
    controller->connectToDevice();
    co_await waitSettled(waiter, timeout);
    // The controller and its handlers stay in m_links, so a link that comes up later is still
    // announced, and a new connect in the meantime takes up the same attempt.
    if (!waiter->isDone()) {
        // the attempt is abandoned, not cancelled; no automatic reconnection is asked for
        throw BleTimeoutError(QStringLiteral("connect ") + id);
    }
    if (waiter->failed()) {
        throw error(QStringLiteral("connect"), waiter->code(), waiter->text());
    }
}

// Having no link to close counts as success, so calling this twice does no harm.
QCoro::Task<> QtLinks::disconnect(const QString& remoteId)
{
    const QString id = remoteId;
    const auto link = m_links.constFind(id);
    if (link == m_links.constEnd() || !link->controller) {
        co_return;
    }
    QPointer<QLowEnergyController> controller = link->controller;
    // An unconnected controller would send no disconnected signal, and the wait would run to its
    // limit.
    if (controller->state() == QLowEnergyController::UnconnectedState) {
        co_return;
    }
    auto waiter = std::make_shared<OperationWaiter>();
    OperationWaiter* w = waiter.get();
    QObject::connect(controller, &QLowEnergyController::disconnected, w, [w] { w->succeed(); });
    // A deleted controller has no link left, so here, unlike in connect, its end is a success.
    QObject::connect(controller, &QObject::destroyed, w, [w] { w->succeed(); });
    controller->disconnectFromDevice();
    co_await waitSettled(waiter, m_timing.disconnectLimit);
    if (!waiter->isDone()) {
        throw BleTimeoutError(QStringLiteral("disconnect ") + id);
    }
}

// Finds the services, then the details of each, and stores the result for the other operations. It
// runs in steps with suspensions between them, so this object and the controller are checked again
// after each wait.
QCoro::Task<QList<BleService>> QtLinks::discoverServices(const QString& remoteId, BleCentral::Millis timeout)
{
    const QString id = remoteId;
    QPointer<QtLinks> self(this);
    const QString operation = QStringLiteral("discoverServices");
    QPointer<QLowEnergyController> controller = connectedController(operation, id);
    const std::shared_ptr<Clock> clock = m_clock;
    // One deadline covers the whole discovery rather than each step. With 15 s in all and 12 s
    // used, the next service gets at most 3 s, or serviceDetailsLimit if that is shorter.
    const auto deadline = clock->now() + timeout;
    // On a repeated call over the same link this search is skipped, and services whose details are
    // known need no wait below either.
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
    // Also serves as the set of services already handled. If A includes B and B includes A, A is
    // entered before B is taken from the list, so its second appearance is skipped and the loop
    // ends.
    QHash<BleUuid, QPointer<QLowEnergyService>> objects;
    while (!pending.isEmpty()) {
        const QBluetoothUuid uuid = pending.takeFirst();
        const BleUuid key = toBleUuid(uuid);
        if (objects.contains(key))
            continue;
        // An object kept from an earlier discovery is used again because it already has its value
        // hook; a second hooked object would report each value twice.
        QPointer<QLowEnergyService> service = self->m_links.value(id).services.value(key);
        if (!service) {
            service = controller->createServiceObject(uuid, controller);
            // A service Qt gives no object for is left out of the result rather than failing the
            // whole discovery.
            if (!service)
                continue;
            // This hook lasts as long as the service object and carries the values that
            // setSubscription turns on. It has to be in place before any subscription is made.
            QObject::connect(service, &QLowEnergyService::characteristicChanged, self,
                [self, id, key](const QLowEnergyCharacteristic& characteristic, const QByteArray& value) {
                    if (self)
                        Q_EMIT self->valueReceived(id, key, toBleUuid(characteristic.uuid()), value);
                });
        }
        if (service->state() != QLowEnergyService::RemoteServiceDiscovered) {
            auto waiter = std::make_shared<OperationWaiter>();
            OperationWaiter* w = waiter.get();
            // The state passes through discovering first, so other states are ignored.
            QObject::connect(service, &QLowEnergyService::stateChanged, w, [w](QLowEnergyService::ServiceState state) {
                if (state == QLowEnergyService::RemoteServiceDiscovered)
                    w->succeed();
            });
            QObject::connect(service, &QLowEnergyService::errorOccurred, w, [w](QLowEnergyService::ServiceError code) {
                w->fail(int(code), QStringLiteral("service details could not be discovered"));
            });
            QObject::connect(
                service, &QObject::destroyed, w, [w] { w->fail(kLinkLost, QStringLiteral("the link dropped")); });
            // Characteristic values are not fetched here, which saves a round trip for each;
            // read() gets them on request.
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
        // Included services are known once the details are, so they join the list here and get the
        // same treatment.
        pending.append(service->includedServices());
    }

    // Turns Qt's objects into plain descriptions, nesting included services. It captures locals by
    // reference, which is sound because it runs to its end before the next suspension.
    std::function<BleService(const QLowEnergyService*, int)> build = [&](const QLowEnergyService* service, int depth) {
        BleService result;
        result.uuid = toBleUuid(service->serviceUuid());
        for (const QLowEnergyCharacteristic& characteristic : service->characteristics()) {
            result.characteristics.append(describe(characteristic));
        }
        // Stops services that include each other from recursing forever. With A and B including
        // one another the result is A, B, A, B, A at depths 0 to 4, the last without its includes.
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
        // Secondary services appear beneath the service that includes them, not at the top level.
        // A primary one that is also included appears in both places.
        if (service != nullptr && service->type().testFlag(QLowEnergyService::PrimaryService)) {
            services.append(build(service, 0));
        }
    }
    // Stored when everything has succeeded; a discovery that threw earlier leaves the previous
    // entry as it was.
    Link& link = self->m_links[id];
    link.services = objects;
    link.discovered = services;
    // Done last because on Linux the MTU may have to come from the device's characteristics, which
    // BlueZ has once the services are resolved.
    co_await self->refreshMtu(id);
    co_return services;
}

// The last completed discovery, kept after the link drops; empty when there was none.
QList<BleService> QtLinks::services(const QString& remoteId) const { return m_links.value(remoteId).discovered; }

QCoro::Task<QByteArray> QtLinks::read(
    const QString& remoteId, const BleUuid& serviceUuid, const BleUuid& characteristicUuid, BleCentral::Millis timeout)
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
            // The signal covers the whole service, so the UUID keeps simultaneous reads of
            // different characteristics apart.
            if (read.uuid() == wanted)
                w->succeed(value);
        });
    // Qt's service error names no characteristic, so one error fails every operation then waiting
    // on this service.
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

QCoro::Task<> QtLinks::write(const QString& remoteId, const BleUuid& serviceUuid, const BleUuid& characteristicUuid,
    const QByteArray& value, bool withResponse, BleCentral::Millis timeout)
{
    const QString operation = QStringLiteral("write");
    QPointer<QLowEnergyService> service = serviceFor(operation, remoteId, serviceUuid);
    const QLowEnergyCharacteristic characteristic = service->characteristic(toQtUuid(characteristicUuid));
    if (!characteristic.isValid())
        throw error(operation, kNotFound, QStringLiteral("characteristic not found"));
    // Without a response there is nothing to wait for: the task ends once Qt has the value, the
    // timeout is unused and a failure is not reported to the caller.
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

// Switches notifications or indications by writing the characteristic's client configuration
// descriptor. The task ends when that write is confirmed; the values then arrive through
// valueReceived.
QCoro::Task<> QtLinks::setSubscription(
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
    // Any mode other than indicate or notify writes the disabling value, so unsubscribing takes
    // the same path.
    const QByteArray value = mode == BleSubscription::Indicate ? QLowEnergyCharacteristic::CCCDEnableIndication
        : mode == BleSubscription::Notify                      ? QLowEnergyCharacteristic::CCCDEnableNotification
                                                               : QLowEnergyCharacteristic::CCCDDisable;
    service->writeDescriptor(configuration, value);
    // The interface has no timeout for this operation, so the general GATT one applies.
    co_await waitSettled(waiter, BleCentral::kDefaultGattTimeout);
    if (!waiter->isDone())
        throw BleTimeoutError(operation + u' ' + remoteId);
    if (waiter->failed())
        throw error(operation, waiter->code(), waiter->text());
}

// Without a link this is the default of 23, whatever the entry holds.
int QtLinks::mtu(const QString& remoteId) const
{
    if (connectionState(remoteId) != BleConnectionState::Connected)
        return kDefaultMtu;
    return m_links.value(remoteId).mtu;
}

QCoro::Task<int> QtLinks::currentMtu(const QString& remoteId)
{
    const QString id = remoteId;
    // Called for its check; the name in the error is that of the public operation the caller used.
    connectedController(QStringLiteral("requestMtu"), id);
    co_await refreshMtu(id);
    co_return mtu(id);
}

// Brings the stored MTU up to date from Qt, then on Linux from BlueZ, and at last from the
// default. The id is taken by value so that it survives the suspension.
QCoro::Task<> QtLinks::refreshMtu(QString remoteId)
{
    QPointer<QtLinks> self(this);
    const auto link = m_links.constFind(remoteId);
    if (link == m_links.constEnd() || !link->controller)
        co_return;
    int value = link->controller->mtu();
#ifdef Q_OS_LINUX
    if (value <= 0) {
        // BlueZ knows the MTU of the link; it gives it as a property of the device's characteristics
        const bluez::Answer answer = co_await bluez::managedObjects(m_timing.mtuQueryLimit);
        // The owner may have been deleted during the query, so no member may be touched before
        // this check.
        if (!self)
            co_return;
        if (answer.objects)
            value = bluez::linkMtu(*answer.objects, remoteId);
    }
#endif
    if (value <= 0)
        value = kDefaultMtu;
    // Looked up anew, as the iterator from before the wait may no longer be valid.
    auto current = self->m_links.find(remoteId);
    if (current == self->m_links.end())
        co_return;
    // Announces real changes alone: going from 23 to 247 sends one signal, and a second refresh
    // that finds 247 sends none.
    if (current->mtu != value) {
        current->mtu = value;
        Q_EMIT self->mtuChanged(remoteId, value);
    }
}

} // namespace korvane
