#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace korvane {

// Shows transient messages at the bottom of the window (QML singleton `SnackBarMessenger`):
// `SnackBarMessenger.show(text)`. The shell's snack bar displays each message for a while.
class SnackBarMessenger : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)

public:
    using QObject::QObject;

    QString message() const { return m_message; }

    Q_INVOKABLE void show(const QString& text)
    {
        m_message = text;
        Q_EMIT messageChanged();
        Q_EMIT shown(text);
    }
    Q_INVOKABLE void clear()
    {
        if (!m_message.isEmpty()) {
            m_message.clear();
            Q_EMIT messageChanged();
        }
    }

Q_SIGNALS:
    void messageChanged();
    // every show, also of the same text again
    void shown(const QString& text);

private:
    QString m_message;
};

} // namespace korvane
