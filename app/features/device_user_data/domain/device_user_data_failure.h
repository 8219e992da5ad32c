#pragma once

#include "base/errors/failure.h"

namespace korvane {

// The local device names could not be read or written.
class DeviceUserDataFailure : public Failure {
public:
    static inline const QString defaultMessage = QStringLiteral("The local device names could not be read or saved.");

    explicit DeviceUserDataFailure(const QString& details = {}, std::optional<StackTrace> stacktrace = std::nullopt)
        : Failure(details.isEmpty() ? defaultMessage : details, std::move(stacktrace))
    {
    }
};

} // namespace korvane
