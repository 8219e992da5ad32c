#pragma once

#include "app/features/connect/data/local_bluetooth_connect.h"
#include "app/features/device/data/scanner/local_bluetooth_scanner.h"
#include "cli/cli_command.h"
#include "platform/ble/ble_central.h"

#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <stdexcept>

namespace korvane::cli {

// One line naming why the radio cannot be used and what to do about it.
QString unusableMessage(BleUnusableCause cause);

// Takes --demo, --scenario FILE, --replay FILE and --speed N from the arguments and gives what
// createBleCentral expects; throws UsageMistake for an incomplete or wrong one.
QStringList takeRadioArguments(QStringList& arguments);

// The radio the arguments ask for, once it is known to be usable. Throws RadioUnusable (the cause
// and what to do, in one line) and FileRejected for a scenario or recording that cannot be read;
// each bad line of a recording is reported on the error output and the rest is played.
QCoro::Task<std::shared_ptr<BleCentral>> openRadio(QStringList radioArguments);

// The radio, scanner and connection manager of one command, with a link to one device.
class DeviceSession {
public:
    // Starts scanning and connects to `mac` through the connection manager; throws the
    // connection failure when no link comes up.
    static QCoro::Task<std::shared_ptr<DeviceSession>> open(QStringList radioArguments, QString mac);
    // Tears the link down and stops scanning.
    QCoro::Task<> close();

    const QString& mac() const { return m_mac; }
    std::shared_ptr<BleCentral> central() const { return m_central; }
    std::shared_ptr<LocalBluetoothScanner> scanner() const { return m_scanner; }
    std::shared_ptr<LocalBluetoothConnect> connectionManager() const { return m_connect; }

private:
    QString m_mac;
    std::shared_ptr<BleCentral> m_central;
    std::shared_ptr<LocalBluetoothScanner> m_scanner;
    std::shared_ptr<LocalBluetoothConnect> m_connect;
};

} // namespace korvane::cli
