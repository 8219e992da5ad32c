#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace korvane {

// An argument the caller passed cannot be used. Its text form is "Invalid argument(s): "
// followed by the message; screens show the message itself.
class ArgumentError : public std::exception {
public:
    explicit ArgumentError(QString message)
        : m_message(std::move(message))
        , m_what(toString().toUtf8())
    {
    }

    const QString& message() const { return m_message; }
    QString toString() const { return QStringLiteral("Invalid argument(s): ") + m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

} // namespace korvane
