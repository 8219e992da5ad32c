/*
 * Two process-wide handlers turn errors into log entries. FailureHandler writes a failure through
 * its LogWriter and then hands it to the crash reporter. AppExceptionHandler only logs. Both start
 * with a prettyLogWriter on their own category, and the setters can replace it.
 */
#include "app/common/errors/error_handlers.h"

Q_LOGGING_CATEGORY(lcFailures, "korvane.failures")
Q_LOGGING_CATEGORY(lcExceptions, "korvane.exceptions")

namespace korvane {

LogWriter prettyLogWriter(const QLoggingCategory& category)
{
    // The category is captured by reference, so it must outlive the writer.
    return [&category](const QString& text, TimePoint eventTime) {
#ifdef NDEBUG
        Q_UNUSED(category);
        Q_UNUSED(text);
        Q_UNUSED(eventTime);
#else
        QString body = text;
        // Continues the frame on each further line: "a\nb" is printed as "│ a" and "│ b".
        body.replace(u'\n', QStringLiteral("\n│ "));
        qCDebug(category).noquote() << QStringLiteral("┌ %1\n│ %2\n└").arg(isoLocalTimeText(eventTime), body);
#endif
    };
}

FailureHandler& FailureHandler::instance()
{
    // Allocated and not deleted, so it can still be called while other static objects are being
    // destroyed.
    static FailureHandler* handler = new FailureHandler(); // lives until the process ends
    return *handler;
}

FailureHandler::FailureHandler()
    : m_log(prettyLogWriter(lcFailures()))
    , m_crashReporter(std::make_shared<NullCrashReporter>())
{
}

void FailureHandler::handleFailure(const Failure& failure)
{
    localLog(failure);
    trackCrashlytics(failure);
}

void FailureHandler::localLog(const Failure& failure)
{
    // Calling an empty LogWriter throws std::bad_function_call, which also ends here, so the crash
    // report still follows.
    try {
        m_log(failure.className() + QStringLiteral(": \n") + failure.message(), failure.timestamp());
    } catch (...) {
        // logging never fails the caller
    }
}

void FailureHandler::trackCrashlytics(const Failure& failure)
{
    // A null reporter turns crash reporting off.
    if (!m_crashReporter) {
        return;
    }
    // Not awaited: a failing reporter shows up only as an unhandled error of its own task.
    [](std::shared_ptr<CrashReporter> reporter, QString type, QString message, TimePoint time,
        StackTrace trace) -> QCoro::Task<> {
        // The lambda captures nothing and takes its data by value: the coroutine keeps its own
        // copies, valid after this call returns and even if setCrashReporter() swaps the reporter
        // meanwhile.
        try {
            co_await reporter->recordError(type, message, time, trace);
        } catch (const std::exception& error) {
            qCWarning(lcFailures) << "crash report not recorded:" << error.what();
        }
    }(m_crashReporter, failure.className(), failure.message(), failure.timestamp(), failure.stackTrace());
}

void FailureHandler::setCrashReporter(std::shared_ptr<CrashReporter> reporter)
{
    m_crashReporter = std::move(reporter);
}

void FailureHandler::setLogWriter(LogWriter writer) { m_log = std::move(writer); }

AppExceptionHandler& AppExceptionHandler::instance()
{
    static AppExceptionHandler* handler = new AppExceptionHandler();
    return *handler;
}

AppExceptionHandler::AppExceptionHandler()
    : m_log(prettyLogWriter(lcExceptions()))
{
}

void AppExceptionHandler::localLog(const AppException& exception)
{
    try {
        m_log(exception.toString(), exception.timestamp());
    } catch (...) {
    }
}

void AppExceptionHandler::localLog(const Failure& failure)
{
    try {
        m_log(failure.className() + QStringLiteral(": ") + failure.message(), failure.timestamp());
    } catch (...) {
    }
}

void AppExceptionHandler::setLogWriter(LogWriter writer) { m_log = std::move(writer); }

} // namespace korvane
