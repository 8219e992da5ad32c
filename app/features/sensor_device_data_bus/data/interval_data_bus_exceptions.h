/*
 * Gives each way in which the interval bus can fail its own exception type, under a common base
 * that lets the repository catch them together. The base builds the message: a fixed prefix plus
 * the details, or a complete sentence if there are no details. Types that wrap an earlier error
 * accept its stack trace; the two for something not found pass none.
 */
#pragma once

#include "base/errors/app_exception.h"

// Errors of the interval data bus. The host data bus has exceptions of the same names; each
// family lives in its own namespace.
namespace korvane::interval {

class IntervalDataBusException : public AppException {
protected:
    // Details of "timeout" in a ReadFailedException give "Failed to read interval: timeout"; empty
    // details give "Failed to read interval data from device", so no message ends in a bare colon.
    IntervalDataBusException(const QString& details, const QString& prefix, const QString& withoutDetails,
        std::optional<StackTrace> stacktrace)
        : AppException(details.isEmpty() ? withoutDetails : prefix + details, std::move(stacktrace))
    {
    }
};

class ReadFailedException : public IntervalDataBusException {
public:
    explicit ReadFailedException(const QString& details = {}, std::optional<StackTrace> stacktrace = std::nullopt)
        : IntervalDataBusException(details, QStringLiteral("Failed to read interval: "),
            QStringLiteral("Failed to read interval data from device"), std::move(stacktrace))
    {
    }
};

// Also covers a failed read-back after the write, so it does not prove that the device kept its
// old interval.
class WriteFailedException : public IntervalDataBusException {
public:
    explicit WriteFailedException(const QString& details = {}, std::optional<StackTrace> stacktrace = std::nullopt)
        : IntervalDataBusException(details, QStringLiteral("Failed to write interval: "),
            QStringLiteral("Failed to write interval data to device"), std::move(stacktrace))
    {
    }
};

// Used when the device is not connected before discovery and when discovery itself fails.
class ConnectionFailedException : public IntervalDataBusException {
public:
    explicit ConnectionFailedException(const QString& details = {}, std::optional<StackTrace> stacktrace = std::nullopt)
        : IntervalDataBusException(details, QStringLiteral("Failed to open interval data bus: "),
            QStringLiteral("Failed to open interval data bus"), std::move(stacktrace))
    {
    }
};

// Discovery succeeded, but no service contained the characteristic.
class CharacteristicsNotFoundException : public IntervalDataBusException {
public:
    explicit CharacteristicsNotFoundException(const QString& details = {})
        : IntervalDataBusException(details, QStringLiteral("Interval characteristic not found: "),
            QStringLiteral("Interval characteristic not found after discoverServices"), std::nullopt)
    {
    }
};

// The device is neither among the scan results nor currently connected.
class DeviceNotFoundException : public IntervalDataBusException {
public:
    explicit DeviceNotFoundException(const QString& details = {})
        : IntervalDataBusException(details, QStringLiteral("BlePeripheral not found in scan cache: "),
            QStringLiteral("BlePeripheral not found in scan cache"), std::nullopt)
    {
    }
};

} // namespace korvane::interval
