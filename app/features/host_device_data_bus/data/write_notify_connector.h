#pragma once

#include "app/features/host_device_data_bus/data/write_notify_connection.h"

#include <memory>
#include <optional>

namespace korvane {

// Finds the write/notify service and characteristic on a connected host and switches its
// notifications on. Holds only the radio and the time limits; one instance serves every
// connection.
class WriteNotifyConnector {
public:
    explicit WriteNotifyConnector(std::shared_ptr<BleCentral> central, WriteNotifyTiming timing = {});

    // Throws FailedConnectToWriteNotifyDataBus or ReadNotifyInternalFailure; an error of the
    // service discovery passes unchanged.
    QCoro::Task<std::shared_ptr<WriteNotifyConnection>> connect(BlePeripheral peripheral) const;

    // the first characteristic whose UUID is the write/notify characteristic's
    static std::optional<BleCharacteristic> findCharacteristic(const QList<BleCharacteristic>& characteristics);

private:
    static QCoro::Task<std::shared_ptr<WriteNotifyConnection>> open(
        std::shared_ptr<BleCentral> central, WriteNotifyTiming timing, QString remoteId);

    std::shared_ptr<BleCentral> m_central;
    WriteNotifyTiming m_timing;
};

} // namespace korvane
