#pragma once

#include "base/errors/app_exception.h"
#include "app/features/device/domain/entities/device.h"

// Errors of the host data source. The interval data bus has exceptions of the same names; each
// family lives in its own namespace.
namespace korvane::host {

class HostDeviceException : public AppException {
protected:
    using AppException::AppException;
};

// An exchange failed; the message is the text form of the error behind it.
class WriteException : public HostDeviceException {
public:
    explicit WriteException(const QString& details = {}, std::optional<StackTrace> stacktrace = std::nullopt)
        : HostDeviceException(
            details.isEmpty() ? QStringLiteral("Failed to exchange data with the host device") : details,
            std::move(stacktrace))
    {
    }
};

// The write/notify bus of the host could not be opened.
class ConnectionFailedException : public HostDeviceException {
public:
    explicit ConnectionFailedException(const DeviceKey& key, std::optional<StackTrace> stacktrace = std::nullopt)
        : HostDeviceException(
            QStringLiteral("Failed to connect to device '") + key.toString() + QStringLiteral("'. Please try again."),
            std::move(stacktrace))
    {
    }
};

// No peripheral handle could be made for the host's identifier.
class DeviceNotFoundException : public HostDeviceException {
public:
    explicit DeviceNotFoundException(const DeviceKey& key, std::optional<StackTrace> stacktrace = std::nullopt)
        : HostDeviceException(QStringLiteral("Device '") + key.toString()
                + QStringLiteral("' not found. Ensure it is properly connected and accessible."),
            std::move(stacktrace))
    {
    }
};

// The host answered with no byte at all.
class IncorrectHostResponse : public HostDeviceException {
public:
    explicit IncorrectHostResponse(std::optional<StackTrace> stacktrace = std::nullopt)
        : HostDeviceException(QStringLiteral("Response is empty"), std::move(stacktrace))
    {
    }
};

} // namespace korvane::host
