#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>
#include <utility>

namespace korvane {

// Waits, in a coroutine, until `object` emits `signal`, `limit` passes, or `object` is destroyed:
//
//     SignalWait changed(inbox, &Inbox::changed, timings.responseTimeout);
//     const bool came = co_await changed;
//
// Always name the wait: awaiting a temporary does not compile, because g++ 12 may destroy an
// awaited temporary twice. It listens from the moment it is made, so make it before starting what
// emits the signal and await it afterwards. A negative limit waits without one. The awaiting
// coroutine is resumed from the event loop, never inside the code that emits the signal.
//
// Use it instead of qCoro(object, signal, limit): that one resumes through a queued call that
// can still arrive after the wait has ended, when the signal is emitted twice before the event
// loop runs or at the moment the limit passes, and then touches the freed coroutine frame.
// Nothing of this wait outlives it: every late call finds it gone and does nothing.
class SignalWait {
public:
    template <typename T, typename Signal>
    SignalWait(T* object, Signal signal, std::chrono::milliseconds limit = std::chrono::milliseconds(-1))
        : m_state(std::make_shared<State>())
    {
        if (object == nullptr) {
            m_state->settled = true;
            return;
        }
        const std::weak_ptr<State> weak = m_state;
        m_state->signalConnection = QObject::connect(
            object, signal, object, [weak](auto&&...) { settle(weak, true); }, Qt::DirectConnection);
        m_state->destroyedConnection = QObject::connect(
            object, &QObject::destroyed, object, [weak] { settle(weak, false); }, Qt::DirectConnection);
        if (limit.count() >= 0) {
            m_state->timer = std::make_unique<QTimer>();
            m_state->timer->setSingleShot(true);
            QObject::connect(
                m_state->timer.get(), &QTimer::timeout, m_state->timer.get(), [weak] { settle(weak, false); });
            m_state->timer->start(limit);
        }
    }

    SignalWait(const SignalWait&) = delete;
    SignalWait& operator=(const SignalWait&) = delete;

    ~SignalWait()
    {
        m_state->waiting = {};
        disconnect(*m_state);
    }

private:
    struct State {
        std::coroutine_handle<> waiting;
        bool settled = false;
        bool fired = false;
        QMetaObject::Connection signalConnection;
        QMetaObject::Connection destroyedConnection;
        std::unique_ptr<QTimer> timer;
    };

public:
    // What co_await uses; copies share the wait (g++ 12 copies awaiters into the frame).
    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->settled; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { state->waiting = waiting; }
        // true when the signal came; false when the limit passed or the object went away first
        bool await_resume() const noexcept { return state->fired; }
    };
    Awaiter operator co_await() const& noexcept { return Awaiter{m_state}; }
    Awaiter operator co_await() const&& = delete;

private:
    static void disconnect(State& state)
    {
        QObject::disconnect(state.signalConnection);
        QObject::disconnect(state.destroyedConnection);
        if (state.timer) {
            state.timer->stop();
        }
    }

    static void settle(const std::weak_ptr<State>& weak, bool fired)
    {
        const auto state = weak.lock();
        if (!state || state->settled) {
            return;
        }
        state->settled = true;
        state->fired = fired;
        disconnect(*state);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak] {
                const auto alive = weak.lock();
                if (alive && alive->waiting) {
                    std::exchange(alive->waiting, {}).resume();
                }
            },
            Qt::QueuedConnection);
    }

    std::shared_ptr<State> m_state;
};

} // namespace korvane
