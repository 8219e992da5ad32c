/*
 * Gives each way a read or write can go wrong its own type under one base, so callers can catch a
 * single case or all of them. The base constructor settles the text once, and Failure then carries
 * it along with the optional stack trace. The subclasses differ only in their type and fallback
 * text.
 */
#pragma once

#include "base/errors/failure.h"

namespace korvane {

// Failures of reading or writing a sensor's reporting interval.
class IntervalDataBusFailure : public Failure {
protected:
    // An empty message gives way to the fallback: IntervalDataBusReadFailed() carries "Failed to
    // read data from device", while a non-empty message is kept unchanged. Being protected, the
    // constructor is left to the subclasses.
    IntervalDataBusFailure(const QString& message, const QString& fallback, std::optional<StackTrace> stacktrace)
        : Failure(message.isEmpty() ? fallback : message, std::move(stacktrace))
    {
    }
};

class IntervalDataBusReadFailed : public IntervalDataBusFailure {
public:
    explicit IntervalDataBusReadFailed(const QString& message = {}, std::optional<StackTrace> stacktrace = std::nullopt)
        : IntervalDataBusFailure(message, QStringLiteral("Failed to read data from device"), std::move(stacktrace))
    {
    }
};

class IntervalDataBusWriteFailed : public IntervalDataBusFailure {
public:
    explicit IntervalDataBusWriteFailed(
        const QString& message = {}, std::optional<StackTrace> stacktrace = std::nullopt)
        : IntervalDataBusFailure(message, QStringLiteral("Failed to update device settings"), std::move(stacktrace))
    {
    }
};

class IntervalDataBusConnectionFailed : public IntervalDataBusFailure {
public:
    explicit IntervalDataBusConnectionFailed(
        const QString& message = {}, std::optional<StackTrace> stacktrace = std::nullopt)
        : IntervalDataBusFailure(message, QStringLiteral("Connection to device data bus failed"), std::move(stacktrace))
    {
    }
};

class IntervalDataBusharacteristicsNotFound : public IntervalDataBusFailure {
public:
    explicit IntervalDataBusharacteristicsNotFound(
        const QString& message = {}, std::optional<StackTrace> stacktrace = std::nullopt)
        : IntervalDataBusFailure(
            message, QStringLiteral("Device does not expose interval GATT characteristic"), std::move(stacktrace))
    {
    }
};

class IntervalDataBusDeviceNotFound : public IntervalDataBusFailure {
public:
    explicit IntervalDataBusDeviceNotFound(
        const QString& message = {}, std::optional<StackTrace> stacktrace = std::nullopt)
        : IntervalDataBusFailure(message, QStringLiteral("Device not found in scan cache"), std::move(stacktrace))
    {
    }
};

// Built by the settings page's state machine when a read or write passes its time limit.
class IntervalDataBusTimeoutFailure : public IntervalDataBusFailure {
public:
    // Unlike its siblings it has an empty fallback and no default for the message, so the caller
    // must supply the text; an empty one would stay empty.
    explicit IntervalDataBusTimeoutFailure(const QString& message, std::optional<StackTrace> stacktrace = std::nullopt)
        : IntervalDataBusFailure(message, QString(), std::move(stacktrace))
    {
    }
};

} // namespace korvane
