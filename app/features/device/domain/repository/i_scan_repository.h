#pragma once

#include "app/features/device/domain/entities/device.h"
#include "app/features/device/domain/entities/device_list_stream.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace korvane {

// Scanning as the rest of the application sees it: a stream of device lists in first-seen order.
class IScanRepository {
public:
    virtual ~IScanRepository() = default;

    // Starts scanning and gives the stream of device lists (a new one at every start).
    virtual QCoro::Task<std::shared_ptr<DeviceListStream>> startScan() = 0;
    virtual QCoro::Task<> stopScan() = 0;
    // Forgets every cached device.
    virtual void clearCache() = 0;
    // the device of that key in the latest list, or none
    virtual std::optional<Device> findDevice(const DeviceKey& key) const = 0;
    // the latest list, unfiltered (also devices without a hardware definition)
    virtual QList<Device> lastDevices() const = 0;
};

} // namespace korvane
