/*
 * Lets a test read the type and message of errors reported through the process-wide
 * FailureHandler; recorders that overlap must be destroyed in reverse order of creation, because
 * each puts back the reporter it found.
 */
#pragma once

#include "app/common/errors/error_handlers.h"

#include <QStringList>

#include <memory>

namespace korvane::test {

// Installs itself as the failure handler's crash reporter while it lives and keeps what it got.
class FailureRecorder {
public:
    // The previous reporter is read in the initializer list, before the body replaces it.
    FailureRecorder()
        : m_previous(FailureHandler::instance().crashReporter())
        , m_reporter(std::make_shared<Reporter>())
    {
        FailureHandler::instance().setCrashReporter(m_reporter);
    }
    ~FailureRecorder() { FailureHandler::instance().setCrashReporter(m_previous); }

    const QStringList& types() const { return m_reporter->types; }
    const QStringList& messages() const { return m_reporter->messages; }

private:
    struct Reporter final : CrashReporter {
        // Time and stack trace are not kept.
        QCoro::Task<> recordError(QString type, QString message, TimePoint, StackTrace) override
        {
            types << type;
            messages << message;
            co_return;
        }
        QStringList types;
        QStringList messages;
    };
    std::shared_ptr<CrashReporter> m_previous;
    std::shared_ptr<Reporter> m_reporter;
};

} // namespace korvane::test
