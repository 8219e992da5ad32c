#include "platform/ble/qt/qt_adapter_watch.h"

#include "platform/ble/qt/bluez_objects.h"
#include "platform/ble/qt/qt_ble_logging.h"

#include <QBluetoothLocalDevice>

#ifdef Q_OS_LINUX
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#endif

namespace korvane {

QtAdapterWatch::QtAdapterWatch(QObject* parent)
    : QObject(parent)
{
#ifdef Q_OS_LINUX
    QDBusConnection bus = QDBusConnection::systemBus();
    // an adapter plugged in or removed while running
    for (const char* signal : {"InterfacesAdded", "InterfacesRemoved"}) {
        bus.connect(bluez::kService, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.ObjectManager"),
            QString::fromLatin1(signal), this, SLOT(onBluezObjectsChanged(QDBusMessage)));
    }
    // bluetoothd stopping or starting: no signal of its own objects says so
    auto* watcher = new QDBusServiceWatcher(bluez::kService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    QObject::connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &QtAdapterWatch::onServiceOwnerChanged);
    if (bus.isConnected() && bus.interface() != nullptr) {
        m_serviceRunning = bus.interface()->isServiceRegistered(bluez::kService).value();
    }
#endif
    createLocalDevice();
}

void QtAdapterWatch::createLocalDevice()
{
    if (m_local != nullptr) {
        m_local->disconnect(this);
        m_local->deleteLater();
        m_local = nullptr;
    }
    if (m_serviceRunning) {
        // the default adapter; invalid when there is none
        m_local = new QBluetoothLocalDevice(this);
        QObject::connect(m_local, &QBluetoothLocalDevice::hostModeStateChanged, this, [this] { updateState(); });
    }
    updateState();
}

void QtAdapterWatch::updateState()
{
    BleAdapterState state = BleAdapterState::Missing;
    if (m_serviceRunning && m_local != nullptr && m_local->isValid()) {
        state
            = m_local->hostMode() == QBluetoothLocalDevice::HostPoweredOff ? BleAdapterState::Off : BleAdapterState::On;
    }
    if (state == m_state)
        return;
    m_state = state;
    qCDebug(lcQtBle) << "adapter" << int(state);
    Q_EMIT stateChanged(state);
}

bool QtAdapterWatch::requestPowerOn()
{
    if (m_state == BleAdapterState::Missing || m_local == nullptr)
        return false;
    if (m_state == BleAdapterState::Off) {
        // Qt asks the system (BlueZ: the adapter's Powered property); the change arrives as a host
        // mode change
        m_local->powerOn();
    }
    return true;
}

void QtAdapterWatch::onBluezObjectsChanged(const QDBusMessage& message)
{
#ifdef Q_OS_LINUX
    if (bluez::interfaceNames(message.arguments().value(1)).contains(bluez::kAdapterInterface))
        createLocalDevice();
#else
    Q_UNUSED(message);
#endif
}

void QtAdapterWatch::onServiceOwnerChanged(const QString&, const QString&, const QString& newOwner)
{
    const bool running = !newOwner.isEmpty();
    qCDebug(lcQtBle) << "Bluetooth service" << (running ? "started" : "stopped");
    const bool changed = running != m_serviceRunning;
    m_serviceRunning = running;
    // a new owner is a new bluetoothd: whatever the old local device was bound to is gone
    createLocalDevice();
    if (changed)
        Q_EMIT serviceRunningChanged(running);
}

} // namespace korvane
