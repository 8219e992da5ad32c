/*
 * Asks BlueZ over the system bus for its object tree and draws plain answers from it: whether the
 * radio is usable, which devices are known, a link's MTU and the default adapter. The tree can be
 * fetched by a coroutine or through a callback bound to a context object; both end in answerOf, so
 * a failure looks the same either way, with no objects and a D-Bus error name. The functions that
 * read the tree are pure lookups on an already fetched copy and do not touch the bus.
 */
#include "platform/ble/qt/bluez_objects.h"

#ifdef Q_OS_LINUX

#include "base/async/signal_wait.h"

#include <QBluetoothAddress>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <algorithm>
#include <memory>

namespace korvane::bluez {

namespace {

    // a{sa{sv}}: interface name → properties
    Interfaces readInterfaces(const QDBusArgument& argument)
    {
        Interfaces interfaces;
        argument.beginMap();
        while (!argument.atEnd()) {
            QString name;
            QVariantMap properties;
            argument.beginMapEntry();
            argument >> name >> properties;
            argument.endMapEntry();
            interfaces.insert(name, properties);
        }
        argument.endMap();
        return interfaces;
    }

    // a{oa{sa{sv}}}: object path → interfaces
    Objects readObjects(const QDBusArgument& argument)
    {
        Objects objects;
        argument.beginMap();
        while (!argument.atEnd()) {
            QDBusObjectPath path;
            argument.beginMapEntry();
            argument >> path;
            // Reading moves one shared position through the message, so the path has to be taken
            // before the nested map, and that map read to its end before the entry is closed.
            objects.insert(path.path(), readInterfaces(argument));
            argument.endMapEntry();
        }
        argument.endMap();
        return objects;
    }

} // namespace

namespace {

    QDBusMessage managedObjectsQuestion()
    {
        return QDBusMessage::createMethodCall(kService, QStringLiteral("/"),
            QStringLiteral("org.freedesktop.DBus.ObjectManager"), QStringLiteral("GetManagedObjects"));
    }

    Answer answerOf(const QDBusMessage& reply)
    {
        if (reply.type() == QDBusMessage::ErrorMessage)
            return Answer{std::nullopt, reply.errorName(), reply.errorMessage()};
        const QVariant first = reply.arguments().value(0);
        // The signature is checked before anything is read, as readObjects walks the argument on
        // the assumption of exactly this shape. A reply without arguments ends here too, since
        // value(0) is then an invalid variant.
        if (reply.signature() != QLatin1String("a{oa{sa{sv}}}") || !first.canConvert<QDBusArgument>()) {
            return Answer{std::nullopt, QStringLiteral("org.freedesktop.DBus.Error.InvalidSignature"),
                QStringLiteral("unexpected answer of signature \"%1\"").arg(reply.signature())};
        }
        return Answer{readObjects(first.value<QDBusArgument>()), {}, {}};
    }

    Answer disconnected(const QDBusConnection& bus)
    {
        return Answer{
            std::nullopt, QStringLiteral("org.freedesktop.DBus.Error.Disconnected"), bus.lastError().message()};
    }

    // `done` with the reply (a NoReply error past the limit) once the call has ended, unless
    // `context` is gone by then
    void callWithin(QObject* context, const QDBusMessage& call, std::chrono::milliseconds limit,
        std::function<void(const QDBusMessage& reply)> done)
    {
        QDBusConnection bus = QDBusConnection::systemBus();
        // The context is both parent of the watcher and receiver of the connection, so destroying
        // it drops the pending call and `done` is not run.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, int(limit.count())), context);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
            [watcher, done = std::move(done)](QDBusPendingCallWatcher*) {
                // Deferred because this runs inside the watcher's own signal; the reply can still
                // be read on the next line.
                watcher->deleteLater();
                done(watcher->reply());
            });
    }

} // namespace

QCoro::Task<Answer> managedObjects(std::chrono::milliseconds limit)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        co_return disconnected(bus);
    }
    // The watcher has no parent, so the owner below releases it on every way out of the coroutine.
    // It uses deleteLater because the coroutine may be resumed from within the watcher's finished
    // signal.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(managedObjectsQuestion(), int(limit.count())));
    const std::unique_ptr<QDBusPendingCallWatcher, void (*)(QDBusPendingCallWatcher*)> owner(
        watcher, [](QDBusPendingCallWatcher* w) { w->deleteLater(); });
    if (!watcher->isFinished()) {
        // The extra 100 ms lets the call's own timeout report first: with a limit of 2000 ms the
        // wait lasts up to 2100 ms.
        SignalWait signalWait(watcher, &QDBusPendingCallWatcher::finished, limit + std::chrono::milliseconds(100));
        co_await signalWait;
    }
    if (!watcher->isFinished())
        co_return Answer{std::nullopt, QStringLiteral("org.freedesktop.DBus.Error.NoReply"), {}};
    co_return answerOf(watcher->reply());
}

void askManagedObjects(QObject* context, std::chrono::milliseconds limit, std::function<void(const Answer&)> done)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        // Without a bus `done` runs before this function returns, so callers must be ready for
        // that.
        done(disconnected(bus));
        return;
    }
    callWithin(context, managedObjectsQuestion(), limit,
        [done = std::move(done)](const QDBusMessage& reply) { done(answerOf(reply)); });
}

void callAdapter(QObject* context, const QString& adapterPath, const QString& method, std::chrono::milliseconds limit,
    std::function<void(const QString& errorName, const QString& errorMessage)> done)
{
    const QDBusMessage call = QDBusMessage::createMethodCall(kService, adapterPath, kAdapterInterface, method);
    callWithin(context, call, limit, [done = std::move(done)](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ErrorMessage)
            done(reply.errorName(), reply.errorMessage());
        else
            done({}, {});
    });
}

std::optional<BleUnusable> usability(const Answer& answer)
{
    if (!answer.objects) {
        const QString& name = answer.errorName;
        const QString detail = answer.errorMessage.isEmpty() ? name : name + QStringLiteral(": ") + answer.errorMessage;
        // Only the ending is compared, so the same refusal is recognised whether the bus
        // (org.freedesktop.DBus.Error) or BlueZ (org.bluez.Error) names it.
        if (name.endsWith(QStringLiteral(".AccessDenied")) || name.endsWith(QStringLiteral(".NotPermitted"))
            || name.endsWith(QStringLiteral(".NotAuthorized"))) {
            return BleUnusable{BleUnusableCause::NoPermission, detail};
        }
        // no system bus, nobody owning org.bluez, or no answer
        return BleUnusable{BleUnusableCause::ServiceNotRunning, detail};
    }
    bool adapter = false;
    for (const Interfaces& interfaces : *answer.objects) {
        const auto properties = interfaces.find(kAdapterInterface);
        if (properties == interfaces.cend())
            continue;
        adapter = true;
        // One powered adapter is enough, even when others are off. A missing property reads as
        // false and so counts as off.
        if (properties->value(QStringLiteral("Powered")).toBool())
            return std::nullopt;
    }
    return BleUnusable{adapter ? BleUnusableCause::AdapterOff : BleUnusableCause::NoAdapter, {}};
}

QSet<QString> deviceAddresses(const Objects& objects)
{
    QSet<QString> addresses;
    for (const Interfaces& interfaces : objects) {
        const auto device = interfaces.find(kDeviceInterface);
        // Passing the text through QBluetoothAddress gives one uniform spelling, upper case with
        // colons, so that addresses can be compared as text.
        if (device != interfaces.cend())
            addresses.insert(QBluetoothAddress(device->value(QStringLiteral("Address")).toString()).toString());
    }
    return addresses;
}

int linkMtu(const Objects& objects, const QString& remoteId)
{
    // BlueZ builds a device's path from its address: AA:BB:CC:DD:EE:FF becomes
    // /dev_AA_BB_CC_DD_EE_FF, and its characteristics lie below that. The match is case-sensitive.
    // The copy is needed because replace changes the string in place.
    const QString devicePart = QStringLiteral("/dev_") + QString(remoteId).replace(u':', u'_');
    const QString characteristicInterface = QStringLiteral("org.bluez.GattCharacteristic1");
    int mtu = 0;
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        if (!it.key().contains(devicePart))
            continue;
        const QVariantMap characteristic = it.value().value(characteristicInterface);
        // The largest value wins when characteristics differ: 23 and 247 give 247.
        if (characteristic.contains(QStringLiteral("MTU")))
            mtu = std::max(mtu, characteristic.value(QStringLiteral("MTU")).toInt());
    }
    return mtu;
}

QString defaultAdapterPath(const Objects& objects)
{
    // The map is sorted by path, so "first" means the lowest path, such as hci0 before hci1, and
    // not the order in which BlueZ listed them.
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        if (it.value().contains(kAdapterInterface))
            return it.key();
    }
    return {};
}

QString refusalText(const QString& errorName, const QString& errorMessage)
{
    if (errorName.endsWith(QStringLiteral(".AccessDenied")) || errorName.endsWith(QStringLiteral(".NotPermitted"))
        || errorName.endsWith(QStringLiteral(".NotAuthorized"))) {
        return QStringLiteral("Bluetooth refused to scan: this user may not use it (%1)").arg(errorName);
    }
    // Both texts go into a single arg call, so a "%2" inside BlueZ's message is not taken for a
    // placeholder.
    return QStringLiteral("Bluetooth refused to scan: %1 (%2)")
        .arg(errorMessage.isEmpty() ? QStringLiteral("no reason given") : errorMessage, errorName);
}

QStringList interfaceNames(const QVariant& argument)
{
    // A nested map arrives still packed as a QDBusArgument and has to be unpacked by hand, while a
    // list of strings is already a QStringList and takes the last line.
    if (argument.canConvert<QDBusArgument>()) {
        const auto dbusArgument = argument.value<QDBusArgument>();
        if (dbusArgument.currentType() == QDBusArgument::MapType)
            return readInterfaces(dbusArgument).keys();
    }
    return argument.toStringList();
}

} // namespace korvane::bluez

#endif
