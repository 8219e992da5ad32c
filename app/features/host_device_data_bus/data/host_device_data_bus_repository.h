#pragma once

#include "app/features/host_device_data_bus/data/host_device_converters.h"
#include "app/features/host_device_data_bus/data/i_host_data_source.h"
#include "app/features/host_device_data_bus/domain/i_host_device_data_bus_repository.h"

#include <memory>

namespace korvane {

// The host protocol over the host data source: each operation sends one request and waits for
// its answer; the data source's exceptions become host failures.
class HostDeviceDataBusRepository final : public IHostDeviceDataBusRepository {
public:
    explicit HostDeviceDataBusRepository(std::shared_ptr<IHostDataSource> dataSource);

    QCoro::Task<HostDeviceSettings> fetchSettings() override;
    QCoro::Task<QList<Bda>> fetchBoundedDevices() override;
    QCoro::Task<> saveSettings(HostDeviceSettings settings) override;
    QCoro::Task<> clearBoundedDevices() override;
    QCoro::Task<> boundDevice(Bda bda) override;
    QCoro::Task<> rebootDevice() override;

private:
    // The exchange common to all six: WriteException → WriteFailure, ConnectionFailedException
    // and DeviceNotFoundException → IncorrectHostDevice, IncorrectHostResponse → IncorrectResponse.
    static QCoro::Task<HostResponse> write(std::shared_ptr<IHostDataSource> dataSource, HostRequest request);

    std::shared_ptr<IHostDataSource> m_dataSource;
    HostDeviceSettingsConverter m_settingsConverter;
    HostDeviceBdaConverter m_bdaConverter;
};

} // namespace korvane
