#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace korvane::test {

// Collects the messages Qt and the code log (warnings, debug lines…) while it lives, instead of
// printing them.
class MessageCapture {
public:
    MessageCapture()
        : m_previous(qInstallMessageHandler(&MessageCapture::collect))
    {
        messages().clear();
    }
    ~MessageCapture() { qInstallMessageHandler(m_previous); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    static QStringList& messages()
    {
        static QStringList collected;
        return collected;
    }
    // the messages that contain `fragment`
    static QStringList containing(const QString& fragment) { return messages().filter(fragment); }

private:
    static void collect(QtMsgType, const QMessageLogContext&, const QString& message) { messages() << message; }

    QtMessageHandler m_previous;
};

} // namespace korvane::test
