#pragma once

#include "app/features/device/domain/entities/device.h"
#include "app/features/host_device_data_bus/data/i_host_data_source.h"
#include "app/features/host_device_data_bus/data/write_notify_connector.h"

#include <QLoggingCategory>

#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcHostBus)

namespace korvane {

// The write/notify bus of one host gateway, for the lifetime of its settings page. The link
// itself is opened and closed by the connect flow; the bus is opened on the first request
// and stays open (a failed exchange keeps it; a failed opening leaves it closed, so the next
// request tries again).
class HostDeviceDataSource final : public IHostDataSource, public std::enable_shared_from_this<HostDeviceDataSource> {
public:
    HostDeviceDataSource(DeviceKey deviceKey, std::shared_ptr<BleCentral> central, WriteNotifyTiming timing = {});

    // Throws host::DeviceNotFoundException or host::ConnectionFailedException.
    QCoro::Task<> connect() override;
    // Throws host::WriteException or host::IncorrectHostResponse, and what connect() throws.
    QCoro::Task<HostResponse> write(HostRequest request) override;

    const DeviceKey& deviceKey() const { return m_deviceKey; }
    bool isConnected() const { return m_connection != nullptr; }

    // a fresh response from the bytes of `response`; throws host::IncorrectHostResponse when it has none
    static HostResponse processResponse(const HostResponse& response);
    // Whether a peripheral handle can be made for the identifier: a MAC text of six
    // hexadecimal pairs.
    static bool isPeripheralId(const QString& remoteId);

private:
    static QCoro::Task<> open(std::shared_ptr<HostDeviceDataSource> self);
    static QCoro::Task<HostResponse> exchange(std::shared_ptr<HostDeviceDataSource> self, HostRequest request);

    DeviceKey m_deviceKey;
    std::shared_ptr<BleCentral> m_central;
    WriteNotifyConnector m_connector;
    std::shared_ptr<WriteNotifyConnection> m_connection;
};

} // namespace korvane
