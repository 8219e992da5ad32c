#pragma once

#include "base/errors/app_exception.h"

namespace korvane {

// The box of device names could not be read or written.
class DeviceUserDataStorageException : public AppException {
public:
    static inline const QString defaultMessage = QStringLiteral("The device name store could not be used.");

    explicit DeviceUserDataStorageException(
        const QString& details = {}, std::optional<StackTrace> stacktrace = std::nullopt)
        : AppException(details.isEmpty() ? defaultMessage : details, std::move(stacktrace))
    {
    }
};

} // namespace korvane
