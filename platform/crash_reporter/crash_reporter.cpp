/*
 * Turns each error into a compact JSON object and stores it in one of two ways: a plain append
 * while the old size and the new line together stay within the limit, or else a rewrite through
 * replaceKeepingTheNewest(). No file stays open between calls, so the size on disk is read anew
 * for each report. A file that cannot be opened or replaced ends in a std::runtime_error.
 */
#include "platform/crash_reporter/crash_reporter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace korvane {

JsonLinesCrashReporter::JsonLinesCrashReporter(QString filePath, qint64 limitBytes)
    : m_filePath(std::move(filePath))
    , m_limitBytes(limitBytes)
{
}

QCoro::Task<> JsonLinesCrashReporter::recordError(
    QString errorType, QString message, TimePoint timestamp, StackTrace stackTrace)
{
    QJsonObject report{
        {QStringLiteral("error"), errorType},
        {QStringLiteral("message"), message},
        {QStringLiteral("timestamp"), isoLocalTimeText(timestamp)},
        {QStringLiteral("stackTrace"), stackTrace.toString()},
        {QStringLiteral("fatal"), false},
    };
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    // Compact JSON escapes line breaks inside the texts, so a stack trace of many lines still
    // takes one line of the file.
    const QByteArray line = QJsonDocument(report).toJson(QJsonDocument::Compact) + '\n';
    if (QFileInfo(m_filePath).size() + line.size() > m_limitBytes) {
        replaceKeepingTheNewest(line);
        co_return;
    }
    QFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        throw std::runtime_error("crash report file cannot be opened: " + m_filePath.toStdString());
    }
    file.write(line);
    co_return;
}

void JsonLinesCrashReporter::replaceKeepingTheNewest(const QByteArray& line)
{
    QByteArray kept;
    QFile old(m_filePath);
    if (old.open(QIODevice::ReadOnly)) {
        const QByteArray all = old.readAll();
        // whole lines from the end, as many as fit beside the new one
        qint64 room = m_limitBytes - line.size();
        qsizetype start = all.size();
        while (room > 0 && start > 0) {
            // The search starts at start - 2 to pass over the newline that ends the line itself.
            // With a limit of 100, a new line of 30 and old lines of 40, 40 and 20 bytes, room
            // goes 70, 50, 10; the oldest 40 no longer fits, and 60 old bytes are kept.
            const qsizetype lineStart = all.lastIndexOf('\n', start - 2) + 1;
            if (start - lineStart > room)
                break;
            room -= start - lineStart;
            start = lineStart;
        }
        kept = all.mid(start);
    }
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(kept + line) != kept.size() + line.size() || !file.commit()) {
        throw std::runtime_error("crash report file cannot be written: " + m_filePath.toStdString());
    }
}

} // namespace korvane
