#pragma once

#include "base/errors/failure.h"

namespace korvane {

// Failures of the write/notify exchange with a host gateway. The host data source turns them
// into host data-layer exceptions; they never reach a screen themselves.
class WriteNotifyFailure : public Failure {
protected:
    WriteNotifyFailure(
        const QString& message, const QString& fallback, std::optional<StackTrace> stacktrace, QString cause)
        : Failure(message.isEmpty() ? fallback : message, std::move(stacktrace))
        , m_cause(std::move(cause))
    {
    }

public:
    // the text of the radio error behind the failure, empty when there was none
    const QString& cause() const { return m_cause; }
    // "ClassName: message", followed by " (cause)" when there is one; the form that the data
    // source logs and wraps into its WriteException
    QString toString() const
    {
        QString text = className() + QStringLiteral(": ") + message();
        if (!m_cause.isEmpty()) {
            text += QStringLiteral(" (") + m_cause + u')';
        }
        return text;
    }

private:
    QString m_cause;
};

namespace write_notify_texts {
    inline const QString kServiceNotFound = QStringLiteral("Failed to find WriteNotify Bluetooth service");
    inline const QString kCharacteristicNotFound = QStringLiteral("Failed to find WriteNotify characteristics");
    inline const QString kNotificationsFailed = QStringLiteral("ReadNotify data bus internal exception");
    inline const QString kWriteFailed = QStringLiteral("Failed to write data");
    inline const QString kNoResponse = QStringLiteral("Timeout waiting for response");
} // namespace write_notify_texts

// The service or the characteristic is missing; the message says which.
class FailedConnectToWriteNotifyDataBus : public WriteNotifyFailure {
public:
    explicit FailedConnectToWriteNotifyDataBus(
        const QString& message = {}, std::optional<StackTrace> stacktrace = std::nullopt, QString cause = {})
        : WriteNotifyFailure(message, write_notify_texts::kServiceNotFound, std::move(stacktrace), std::move(cause))
    {
    }
};

// Notifications could not be switched on.
class ReadNotifyInternalFailure : public WriteNotifyFailure {
public:
    explicit ReadNotifyInternalFailure(
        const QString& message = {}, std::optional<StackTrace> stacktrace = std::nullopt, QString cause = {})
        : WriteNotifyFailure(message, write_notify_texts::kNotificationsFailed, std::move(stacktrace), std::move(cause))
    {
    }
};

// The write failed or passed its time limit.
class WriteCharacteristicFailure : public WriteNotifyFailure {
public:
    explicit WriteCharacteristicFailure(
        const QString& message = {}, std::optional<StackTrace> stacktrace = std::nullopt, QString cause = {})
        : WriteNotifyFailure(message, write_notify_texts::kWriteFailed, std::move(stacktrace), std::move(cause))
    {
    }
};

// No answer within the time limit, or an answer without any byte.
class WriteTimeoutFailure : public WriteNotifyFailure {
public:
    explicit WriteTimeoutFailure(
        const QString& message = {}, std::optional<StackTrace> stacktrace = std::nullopt, QString cause = {})
        : WriteNotifyFailure(message, write_notify_texts::kNoResponse, std::move(stacktrace), std::move(cause))
    {
    }
};

} // namespace korvane
