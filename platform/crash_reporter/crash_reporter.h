#pragma once

#include "base/errors/failure.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace korvane {

// Records non-fatal errors for later inspection.
class CrashReporter {
public:
    virtual ~CrashReporter() = default;
    // Records one non-fatal error: its type, message, time stamp and stack trace.
    virtual QCoro::Task<> recordError(QString errorType, QString message, TimePoint timestamp, StackTrace stackTrace)
        = 0;
};

// Appends each report as one JSON line to a file; the folder is created when missing. The file
// stays within `limitBytes`: a report that would pass it drops the oldest lines first, and the file
// is then replaced as a whole (never left half-written), so a long day of failures cannot fill the
// disk. A single report larger than the limit is kept alone.
class JsonLinesCrashReporter final : public CrashReporter {
public:
    static constexpr qint64 kDefaultLimitBytes = 1024 * 1024;

    explicit JsonLinesCrashReporter(QString filePath, qint64 limitBytes = kDefaultLimitBytes);
    QCoro::Task<> recordError(QString errorType, QString message, TimePoint timestamp, StackTrace stackTrace) override;
    const QString& filePath() const { return m_filePath; }

private:
    void replaceKeepingTheNewest(const QByteArray& line);

    QString m_filePath;
    qint64 m_limitBytes;
};

// A reporter that drops everything (used until start-up has set up the real one).
class NullCrashReporter final : public CrashReporter {
public:
    QCoro::Task<> recordError(QString, QString, TimePoint, StackTrace) override { co_return; }
};

} // namespace korvane
