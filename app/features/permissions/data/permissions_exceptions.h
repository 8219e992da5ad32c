#pragma once

#include "base/errors/app_exception.h"

namespace korvane {

// The permission service failed while location access was requested.
class LocationPermissionException final : public AppException {
public:
    explicit LocationPermissionException(QString message = {}, std::optional<StackTrace> stacktrace = std::nullopt)
        : AppException(message.isEmpty() ? QStringLiteral("Exception requesting Location permissions") : message,
            std::move(stacktrace))
    {
    }
};

} // namespace korvane
