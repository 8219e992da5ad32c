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

// Appends each report as one JSON line to a file; the folder is created when missing.
class JsonLinesCrashReporter final : public CrashReporter {
public:
    explicit JsonLinesCrashReporter(QString filePath);
    QCoro::Task<> recordError(QString errorType, QString message, TimePoint timestamp, StackTrace stackTrace) override;
    const QString& filePath() const { return m_filePath; }

private:
    QString m_filePath;
};

// A reporter that drops everything (used until start-up has set up the real one).
class NullCrashReporter final : public CrashReporter {
public:
    QCoro::Task<> recordError(QString, QString, TimePoint, StackTrace) override { co_return; }
};

} // namespace korvane
