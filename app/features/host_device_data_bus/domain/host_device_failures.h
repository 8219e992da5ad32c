#pragma once

#include "base/errors/failure.h"

namespace korvane {

// Failures of the host repository; the host settings screen tells the three apart.
class HostDeviceFailure : public Failure {
protected:
    using Failure::Failure;
};

// An exchange with the host failed (write error, no answer, empty notification).
class WriteFailure : public HostDeviceFailure {
public:
    // `request` is the request's text form
    explicit WriteFailure(const QString& request, std::optional<StackTrace> stacktrace = std::nullopt)
        : HostDeviceFailure(QStringLiteral("Failed to write request: ") + request, std::move(stacktrace))
    {
    }
};

// The host's answer held no byte.
class IncorrectResponse : public HostDeviceFailure {
public:
    explicit IncorrectResponse(const QString& request, std::optional<StackTrace> stacktrace = std::nullopt)
        : HostDeviceFailure(QStringLiteral("Incorrect response to request: ") + request, std::move(stacktrace))
    {
    }
};

// The host's bus could not be opened or the host could not be found.
class IncorrectHostDevice : public HostDeviceFailure {
public:
    explicit IncorrectHostDevice(std::optional<StackTrace> stacktrace = std::nullopt)
        : HostDeviceFailure(QStringLiteral("Host device incorrect or not found"), std::move(stacktrace))
    {
    }
};

} // namespace korvane
