#pragma once

#include "platform/ble/ble_central.h"

#include <QObject>

class QBluetoothLocalDevice;
class QDBusMessage;

namespace korvane {

// The local adapter as Qt Bluetooth sees it, kept current while adapters and the system's
// Bluetooth service come and go.
//
// A QBluetoothLocalDevice stays bound to the adapter it was made for, and on Linux it does not
// notice bluetoothd leaving the bus. So on Linux this also listens to BlueZ itself: an
// org.bluez.Adapter1 added or removed makes a new local device, and while nobody owns the name
// org.bluez (the service stopped or restarting) the adapter counts as missing and
// serviceRunning() is false; when the service is back a new local device is made.
class QtAdapterWatch : public QObject {
    Q_OBJECT
public:
    explicit QtAdapterWatch(QObject* parent = nullptr);

    BleAdapterState state() const { return m_state; }
    // false while the system's Bluetooth service is known to be gone (Linux)
    bool serviceRunning() const { return m_serviceRunning; }
    // Asks the system to switch the adapter on; false when there is no adapter to ask.
    bool requestPowerOn();

Q_SIGNALS:
    // every change of state()
    void stateChanged(korvane::BleAdapterState state);
    // the system's Bluetooth service left the bus (running false) or came back
    void serviceRunningChanged(bool running);

private Q_SLOTS:
    void onBluezObjectsChanged(const QDBusMessage& message);
    void onServiceOwnerChanged(const QString& service, const QString& oldOwner, const QString& newOwner);

private:
    void createLocalDevice();
    void updateState();

    QBluetoothLocalDevice* m_local = nullptr;
    BleAdapterState m_state = BleAdapterState::Missing;
    bool m_serviceRunning = true;
};

} // namespace korvane
