#pragma once

#include "base/async/subscription.h"

#include <qcoro/qcorotask.h>

#include <functional>

namespace korvane {

// Whether the system's location service is on, and the way to its settings.
class ILocationStatusRepository {
public:
    virtual ~ILocationStatusRepository() = default;

    // Calls `onStatus` with every change of the service (true when it became enabled) until the
    // subscription is dropped.
    [[nodiscard]] virtual Subscription statusStream(std::function<void(bool enabled)> onStatus) = 0;
    // Whether the service is on now.
    virtual QCoro::Task<bool> status() = 0;
    // Opens the system's location settings; the user switches the service there.
    virtual QCoro::Task<> enableLocation() = 0;
};

} // namespace korvane
