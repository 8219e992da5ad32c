#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace korvane {

// Opens and closes the GATT link to one peripheral, named by its remote identifier.
class ConnectDataSource {
public:
    virtual ~ConnectDataSource() = default;

    // Completes when a verified link exists; throws ConcurentBluetoothConnection or FailedConnectToDevice.
    virtual QCoro::Task<> connect(QString remoteId) = 0;
    // Asks a running connect to stop at its next check.
    virtual void interruptConnection() = 0;
    // Tears the link down and resumes scanning.
    virtual QCoro::Task<> disconnect(QString remoteId) = 0;
    // true while a connect call runs
    virtual bool isConnecting() const = 0;
};

} // namespace korvane
