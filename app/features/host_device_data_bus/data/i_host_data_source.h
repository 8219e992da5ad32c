#pragma once

#include "app/features/host_device_data_bus/data/write_notify_frames.h"

#include <qcoro/qcorotask.h>

namespace korvane {

// The request/response exchange with one host gateway.
class IHostDataSource {
public:
    virtual ~IHostDataSource() = default;
    // Opens the write/notify bus of the already connected host.
    virtual QCoro::Task<> connect() = 0;
    // One exchange; throws host::HostDeviceException members (a radio error of the service
    // discovery, for example when the link is down, passes unchanged).
    virtual QCoro::Task<HostResponse> write(HostRequest request) = 0;
};

} // namespace korvane
