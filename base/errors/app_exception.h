#pragma once

#include "base/errors/failure.h"

namespace korvane {

// Base of all data-layer exceptions; only its subclasses are thrown.
class AppException : public std::exception {
public:
    ~AppException() override = default;

    const QString& message() const { return m_message; }
    TimePoint timestamp() const { return m_timestamp; }
    const StackTrace& stackTrace() const { return m_stackTrace; }
    QString className() const { return shortClassName(typeid(*this)); }

    // Keys in order: "timestamp", "message", "stackTrace" (as text).
    OrderedJson toJson() const;
    // "AppException: " followed by the message.
    QString toString() const;

    const char* what() const noexcept override { return m_what.constData(); }

protected:
    explicit AppException(QString message, std::optional<StackTrace> stacktrace = std::nullopt);

private:
    QString m_message;
    TimePoint m_timestamp;
    StackTrace m_stackTrace;
    QByteArray m_what;
};

// The text form of any caught error: "AppException: …" for the project's exceptions, what() otherwise.
QString errorTextOf(const std::exception& error);

} // namespace korvane
