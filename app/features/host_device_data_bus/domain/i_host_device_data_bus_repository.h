#pragma once

#include "app/features/host_device_data_bus/domain/host_device_settings.h"

#include <qcoro/qcorotask.h>

namespace korvane {

// One command per operation on the host gateway. Exchange errors arrive as HostDeviceFailure
// members; an answer that cannot be read, and radio errors, pass as they are. Run one
// operation at a time.
class IHostDeviceDataBusRepository {
public:
    virtual ~IHostDeviceDataBusRepository() = default;
    virtual QCoro::Task<HostDeviceSettings> fetchSettings() = 0;
    virtual QCoro::Task<QList<Bda>> fetchBoundedDevices() = 0;
    virtual QCoro::Task<> saveSettings(HostDeviceSettings settings) = 0;
    virtual QCoro::Task<> clearBoundedDevices() = 0;
    virtual QCoro::Task<> boundDevice(Bda bda) = 0;
    virtual QCoro::Task<> rebootDevice() = 0;
};

} // namespace korvane
