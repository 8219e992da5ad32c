/*
 * Defines the errors by which opening a link fails, under one common base, so callers can catch
 * either kind or both.
 */
#pragma once

#include "base/errors/app_exception.h"

namespace korvane {

// Errors of opening a GATT link.
class BluetoothConnectException : public AppException {
protected:
    using AppException::AppException;
};

// Raised when connect() is called while another connect is still running.
class ConcurentBluetoothConnection : public BluetoothConnectException {
public:
    explicit ConcurentBluetoothConnection(std::optional<StackTrace> stacktrace = std::nullopt)
        : BluetoothConnectException(QStringLiteral("Connection is already in progress"), std::move(stacktrace))
    {
    }
};

// The message may hold several lines, one for each recorded reason.
class FailedConnectToDevice : public BluetoothConnectException {
public:
    explicit FailedConnectToDevice(QString message, std::optional<StackTrace> stacktrace = std::nullopt)
        : BluetoothConnectException(std::move(message), std::move(stacktrace))
    {
    }
};

} // namespace korvane
