#include "platform/crash_reporter/crash_reporter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace korvane {

JsonLinesCrashReporter::JsonLinesCrashReporter(QString filePath)
    : m_filePath(std::move(filePath))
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
    QFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        throw std::runtime_error("crash report file cannot be opened: " + m_filePath.toStdString());
    }
    file.write(QJsonDocument(report).toJson(QJsonDocument::Compact) + '\n');
    co_return;
}

} // namespace korvane
