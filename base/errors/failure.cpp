/*
 * Builds the two exception bases and their text forms. Both constructors record the wall-clock
 * time, capture the stack unless given a trace, and store UTF-8 bytes so that the pointer from
 * what() stays valid with the object. AppException prefixes that text, while Failure keeps the
 * bare message.
 */
#include "base/errors/failure.h"
#include "base/errors/app_exception.h"
#include "base/errors/type_name.h"

namespace korvane {

QString shortClassName(const std::type_info& type)
{
    const QString name = readableTypeName(type);
    const int templateStart = name.indexOf(u'<');
    // Searching back from the first `<` skips scopes inside template arguments: for
    // "korvane::Box<std::string>" it starts at 12, finds 7 and leaves "Box<std::string>".
    const int lastScope = name.lastIndexOf(QStringLiteral("::"), templateStart < 0 ? -1 : templateStart);
    return lastScope < 0 ? name : name.mid(lastScope + 2);
}

Failure::Failure(QString message, std::optional<StackTrace> stacktrace)
    : m_message(std::move(message))
    , m_timestamp(wallClockNow())
    , m_stackTrace(stacktrace ? std::move(*stacktrace) : StackTrace::current(1))
    , m_what(m_message.toUtf8())
{
}

OrderedJson Failure::toJson() const
{
    return {
        {QStringLiteral("message"), m_message},
        {QStringLiteral("timestamp"), isoLocalTimeText(m_timestamp)},
        {QStringLiteral("stackTrace"), QVariant::fromValue(m_stackTrace)},
    };
}

// toString() reads m_message here, so m_message must stay declared before m_what: members
// initialise in declaration order.
AppException::AppException(QString message, std::optional<StackTrace> stacktrace)
    : m_message(std::move(message))
    , m_timestamp(wallClockNow())
    , m_stackTrace(stacktrace ? std::move(*stacktrace) : StackTrace::current(1))
    , m_what(toString().toUtf8())
{
}

OrderedJson AppException::toJson() const
{
    return {
        {QStringLiteral("timestamp"), isoLocalTimeText(m_timestamp)},
        {QStringLiteral("message"), m_message},
        {QStringLiteral("stackTrace"), m_stackTrace.toString()},
    };
}

QString errorTextOf(const std::exception& error)
{
    if (const auto* app = dynamic_cast<const AppException*>(&error)) {
        return app->toString();
    }
    return QString::fromUtf8(error.what());
}

QString AppException::toString() const { return QStringLiteral("AppException: ") + m_message; }

} // namespace korvane
