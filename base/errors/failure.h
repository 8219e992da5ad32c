#pragma once

#include "base/errors/stack_trace.h"
#include "base/errors/time_stamp.h"

#include <QString>
#include <QVariant>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace korvane {

// An ordered string-keyed map: the serialised forms keep their keys in a fixed order.
using OrderedJson = std::vector<std::pair<QString, QVariant>>;

// The class name of a polymorphic object without namespaces ("IntervalDataBusReadFailed").
QString shortClassName(const std::type_info& type);

// Base of all domain failures. Repositories throw failures; state machines catch them and show
// their message. Concrete failures supply a default message when given an empty one.
class Failure : public std::exception {
public:
    explicit Failure(QString message = {}, std::optional<StackTrace> stacktrace = std::nullopt);
    ~Failure() override = default;

    const QString& message() const { return m_message; }
    TimePoint timestamp() const { return m_timestamp; }
    const StackTrace& stackTrace() const { return m_stackTrace; }
    QString className() const { return shortClassName(typeid(*this)); }

    // Keys in order: "message", "timestamp", "stackTrace" (the trace object itself).
    OrderedJson toJson() const;

    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    TimePoint m_timestamp;
    StackTrace m_stackTrace;
    QByteArray m_what;
};

} // namespace korvane
