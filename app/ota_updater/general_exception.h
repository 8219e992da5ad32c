#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace korvane {

// An error without a more specific kind. Its text form is "Exception: " followed by the
// message; what() gives the text form.
class GeneralException : public std::exception {
public:
    explicit GeneralException(QString message)
        : m_message(std::move(message))
        , m_what(toString().toUtf8())
    {
    }

    const QString& message() const { return m_message; }
    QString toString() const { return QStringLiteral("Exception: ") + m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

} // namespace korvane
