#pragma once

#include "base/errors/app_exception.h"
#include "base/errors/failure.h"
#include "platform/crash_reporter/crash_reporter.h"

#include <QLoggingCategory>

#include <functional>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcFailures)
Q_DECLARE_LOGGING_CATEGORY(lcExceptions)

namespace korvane {

// Receives one log entry: its text and its event time.
using LogWriter = std::function<void(const QString& text, TimePoint eventTime)>;

// A pretty-printing writer onto a logging category; like a debug logger, it writes nothing in
// release builds.
LogWriter prettyLogWriter(const QLoggingCategory& category);

// Process-wide: logs a failure and records it as a non-fatal crash report.
class FailureHandler {
public:
    static FailureHandler& instance();

    // Local log ("ClassName: \n" + message), then the crash report (not awaited).
    void handleFailure(const Failure& failure);

    void setCrashReporter(std::shared_ptr<CrashReporter> reporter);
    std::shared_ptr<CrashReporter> crashReporter() const { return m_crashReporter; }
    void setLogWriter(LogWriter writer);

private:
    FailureHandler();
    void localLog(const Failure& failure);
    void trackCrashlytics(const Failure& failure);

    LogWriter m_log;
    std::shared_ptr<CrashReporter> m_crashReporter;
};

// Process-wide: logs data-layer exceptions just before they are turned into failures.
class AppExceptionHandler {
public:
    static AppExceptionHandler& instance();
    void localLog(const AppException& exception);
    // A bus failure caught in the data layer before it is wrapped into an exception:
    // "ClassName: message".
    void localLog(const Failure& failure);
    void setLogWriter(LogWriter writer);

private:
    AppExceptionHandler();
    LogWriter m_log;
};

} // namespace korvane
