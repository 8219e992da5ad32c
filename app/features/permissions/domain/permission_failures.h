/*
 * Gives Bluetooth and location requests separate failure types under one base, so a single catch
 * of PermissionFailure handles both while the type still tells which request failed.
 */
#pragma once

#include "base/errors/failure.h"

namespace korvane {

// Base of the failures of a permission request; only its subclasses are thrown.
class PermissionFailure : public Failure {
protected:
    using Failure::Failure;
};

class BluetoothPermissionFailure final : public PermissionFailure {
public:
    // An empty message is replaced by the default text, so a failure built from a stack trace
    // alone still has a description.
    explicit BluetoothPermissionFailure(QString message = {}, std::optional<StackTrace> stacktrace = std::nullopt)
        : PermissionFailure(message.isEmpty() ? QStringLiteral("Failure to request Bluetooth permissions") : message,
            std::move(stacktrace))
    {
    }
};

class LocationPermissionFailure final : public PermissionFailure {
public:
    explicit LocationPermissionFailure(QString message = {}, std::optional<StackTrace> stacktrace = std::nullopt)
        : PermissionFailure(message.isEmpty() ? QStringLiteral("Failure to request Location permissions") : message,
            std::move(stacktrace))
    {
    }
};

} // namespace korvane
