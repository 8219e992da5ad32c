#pragma once

#include "base/async/subscription.h"
#include "base/async/signal_wait.h"

#include <QObject>
#include <QtGlobal>
#include <QPointer>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>

namespace korvane {

// Signals of a state machine; the typed state lives in Bloc<Event, State>.
class BlocNotifier : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void stateChanged();
    void handlersFinished();
};

// A state machine: events go in through add(), states come out through stateChanged().
// Each event's handler runs as its own coroutine, so handlers of several events interleave at
// their waits. Event and State are std::variant families; a state alternative without fields
// (an empty struct) is a constant state, which is not published again while it is current.
// Blocs are shared objects (std::make_shared): a running handler keeps its bloc alive.
template <typename Event, typename State> class Bloc : public std::enable_shared_from_this<Bloc<Event, State>> {
public:
    using EventType = Event;
    using StateType = State;

    explicit Bloc(State initial)
        : m_state(std::move(initial))
    {
    }
    virtual ~Bloc() = default;
    Bloc(const Bloc&) = delete;
    Bloc& operator=(const Bloc&) = delete;

    const State& state() const { return m_state; }
    template <typename S> bool is() const { return std::holds_alternative<S>(m_state); }
    bool isClosed() const { return m_closed; }
    QObject* notifier() { return &m_notifier; }

    // Starts the handler of this event; events without a handler are ignored.
    void add(Event event)
    {
        if (m_closed) {
            return;
        }
        auto it = m_handlers.find(event.index());
        if (it == m_handlers.end()) {
            return;
        }
        run(this->shared_from_this(), it->second, std::move(event));
    }

    // Calls `listener` with every published state until the subscription is dropped.
    [[nodiscard]] Subscription listen(std::function<void(const State&)> listener)
    {
        return Subscription(QObject::connect(&m_notifier, &BlocNotifier::stateChanged, &m_notifier,
            [this, listener = std::move(listener)] { listener(m_state); }));
    }

    // Stops taking events and publishing states, and waits for the running handlers to end.
    QCoro::Task<> close()
    {
        m_closed = true;
        if (m_running == 0) {
            co_return;
        }
        // The running handlers share the ownership, and its other owners may let go meanwhile:
        // the wait keeps the machine alive until the last handler has ended.
        const std::shared_ptr<Bloc> self = this->shared_from_this();
        while (self->m_running > 0) {
            SignalWait finished(&self->m_notifier, &BlocNotifier::handlersFinished);
            co_await finished;
        }
    }

protected:
    // Registers the handler of one event alternative. Handlers are coroutines.
    template <typename E> void on(std::function<QCoro::Task<>(E)> handler)
    {
        constexpr std::size_t index = variantIndex<E>();
        m_handlers[index] = [handler = std::move(handler)](
                                Event event) -> QCoro::Task<> { return handler(std::get<E>(std::move(event))); };
    }

    // Publishes a state; a constant state equal to the current one is dropped, as is any
    // state after close().
    void emit(State next)
    {
        if (m_closed) {
            return;
        }
        if (next.index() == m_state.index() && isConstant(next)) {
            return;
        }
        m_state = std::move(next);
        Q_EMIT m_notifier.stateChanged();
    }

private:
    using Handler = std::function<QCoro::Task<>(Event)>;

    template <typename E, std::size_t I = 0> static constexpr std::size_t variantIndex()
    {
        static_assert(I < std::variant_size_v<Event>, "not an alternative of the event family");
        if constexpr (std::is_same_v<std::variant_alternative_t<I, Event>, E>) {
            return I;
        } else {
            return variantIndex<E, I + 1>();
        }
    }

    static bool isConstant(const State& state)
    {
        return std::visit([](const auto& s) { return std::is_empty_v<std::decay_t<decltype(s)>>; }, state);
    }

    static QCoro::Task<> run(std::shared_ptr<Bloc> self, Handler handler, Event event)
    {
        ++self->m_running;
        try {
            co_await handler(std::move(event));
        } catch (const std::exception& error) {
            // nothing handled it: print it, as the toolkit does with uncaught errors
            qWarning("Unhandled error in a state machine handler: %s", error.what());
        } catch (...) {
            qWarning("Unhandled error in a state machine handler");
        }
        --self->m_running;
        Q_EMIT self->m_notifier.handlersFinished();
    }

    State m_state;
    bool m_closed = false;
    int m_running = 0;
    std::unordered_map<std::size_t, Handler> m_handlers;
    BlocNotifier m_notifier;
};

} // namespace korvane
