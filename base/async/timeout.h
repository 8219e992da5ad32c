#pragma once

#include "base/errors/app_exception.h"
#include "base/async/signal_wait.h"

#include <QObject>
#include <QTimer>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>
#include <qcoro/qcorosignal.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace korvane {

// Thrown when a time limit passes before the awaited operation ends.
class TimeoutException : public AppException {
public:
    explicit TimeoutException(const QString& message = QStringLiteral("The operation timed out"),
        std::optional<StackTrace> stack = std::nullopt)
        : AppException(message, std::move(stack))
    {
    }
};

namespace detail {

    class CompletionNotifier : public QObject {
        Q_OBJECT
    Q_SIGNALS:
        void completed();
    };

    template <typename T> struct RaceState {
        using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
        std::optional<Stored> value;
        std::exception_ptr error;
        bool done = false;
        CompletionNotifier notifier;
    };

    template <typename T> QCoro::Task<> driveToEnd(QCoro::Task<T> task, std::shared_ptr<RaceState<T>> state)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                state->value = true;
            } else {
                state->value.emplace(co_await task);
            }
        } catch (...) {
            state->error = std::current_exception();
        }
        state->done = true;
        Q_EMIT state->notifier.completed();
    }

} // namespace detail

// Races `task` against a timer. When the timer wins, throws TimeoutException (or the
// exception made by `onTimeout`) and leaves the operation running: it is kept alive until
// it ends on its own, and its late result or error is dropped.
template <typename T, typename MakeError>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit, MakeError onTimeout)
{
    auto state = std::make_shared<detail::RaceState<T>>();
    // the driver coroutine owns the task and a share of the state; it ends by itself
    detail::driveToEnd<T>(std::move(task), state);
    if (!state->done) {
        SignalWait signalWait(&state->notifier, &detail::CompletionNotifier::completed, limit);
        co_await signalWait;
    }
    if (!state->done) {
        onTimeout();
        throw TimeoutException(QStringLiteral("timed out after %1 ms").arg(limit.count()));
    }
    if (state->error) {
        std::rethrow_exception(state->error);
    }
    if constexpr (!std::is_void_v<T>) {
        co_return std::move(*state->value);
    }
}

template <typename T> QCoro::Task<T> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit)
{
    return withTimeout<T>(std::move(task), limit, [] {});
}

// Waits for `duration` on the event loop.
inline QCoro::Task<> sleepFor(std::chrono::milliseconds duration)
{
    if (duration.count() <= 0) {
        co_return;
    }
    co_await QCoro::sleepFor(duration);
}

} // namespace korvane
