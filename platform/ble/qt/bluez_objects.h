#pragma once

#include "platform/ble/ble_central.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

class QDBusArgument;

namespace korvane::bluez {

// BlueZ's object tree as ObjectManager gives it (Linux): object path → interface name → properties.
// Plain maps read by hand from the D-Bus arguments: no metatype of ours is registered for them, as
// Qt Bluetooth registers its own under the same C++ types and the first registration in the
// process would decide which alias names exist (Qt's discovery agent finds its signal's argument
// types by their alias names).
using Interfaces = QMap<QString, QVariantMap>;
using Objects = QMap<QString, Interfaces>;

inline const QString kService = QStringLiteral("org.bluez");
inline const QString kAdapterInterface = QStringLiteral("org.bluez.Adapter1");
inline const QString kDeviceInterface = QStringLiteral("org.bluez.Device1");

// BlueZ's answer to ObjectManager.GetManagedObjects: every object it holds, or the D-Bus error name
// ("org.freedesktop.DBus.Error.NoReply" when it did not answer within the limit).
struct Answer {
    std::optional<Objects> objects;
    QString errorName;
    QString errorMessage;
};

// Asks BlueZ on the system bus for every object it holds.
QCoro::Task<Answer> managedObjects(std::chrono::milliseconds limit);

// The same question for an owner that must not leave a waiting coroutine behind when it goes (a
// part of the radio that may be destroyed while BlueZ has not answered): `done` is called with the
// answer unless `context` is gone by then; the pending call is dropped with `context`.
void askManagedObjects(QObject* context, std::chrono::milliseconds limit, std::function<void(const Answer&)> done);

// Calls `method` of org.bluez.Adapter1 at `adapterPath` without arguments; `done` gets the D-Bus error
// name and message (empty for a plain reply) unless `context` is gone by then.
void callAdapter(QObject* context, const QString& adapterPath, const QString& method, std::chrono::milliseconds limit,
    std::function<void(const QString& errorName, const QString& errorMessage)> done);

// Whether the radio can be used by what BlueZ answered: none when a powered adapter is there, else
// the cause (no system bus, nobody owning org.bluez or no answer: the service is not running; a
// refusal of the bus policy: no permission; no adapter; no powered adapter).
std::optional<BleUnusable> usability(const Answer& answer);

// The addresses ("AA:BB:CC:DD:EE:FF") of the devices BlueZ holds.
QSet<QString> deviceAddresses(const Objects& objects);

// The link's ATT MTU as BlueZ gives it on the device's characteristics; 0 when none says.
int linkMtu(const Objects& objects, const QString& remoteId);

// The path of the adapter Qt Bluetooth uses when none is named (the first one); empty when none.
QString defaultAdapterPath(const Objects& objects);

// One line for a refusal of BlueZ or of the bus ("Bluetooth refused to scan: Resource Not Ready
// (org.bluez.Error.NotReady)"); a refusal of the bus policy says that this user may not use it.
QString refusalText(const QString& errorName, const QString& errorMessage);

// The interface names of an InterfacesAdded (a map) or InterfacesRemoved (a list) argument.
QStringList interfaceNames(const QVariant& argument);

} // namespace korvane::bluez
