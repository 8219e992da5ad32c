/*
 * Ties a listener's lifetime to a move-only handle that holds a Qt connection or a cancel
 * function. The destructor, move assignment and cancel() share one release step, which empties the
 * handle, so repeating it does nothing. subscribe() builds the connection form.
 */
#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <utility>

namespace korvane {

// Owns one listener connection and disconnects it when dropped or reset.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(QMetaObject::Connection connection)
        : m_connection(std::move(connection))
    {
    }
    explicit Subscription(std::function<void()> cancel)
        : m_cancel(std::move(cancel))
    {
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    Subscription(Subscription&& other) noexcept { swap(other); }
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            // The old listener must go before the swap; otherwise it would pass into `other` and
            // stay connected for as long as that object holds it.
            cancel();
            swap(other);
        }
        return *this;
    }
    ~Subscription() { cancel(); }

    void cancel()
    {
        if (m_connection) {
            QObject::disconnect(m_connection);
            m_connection = {};
        }
        if (m_cancel) {
            // The member is emptied before the call, so a callback that re-enters cancel() finds
            // nothing to run again.
            auto cancel = std::exchange(m_cancel, nullptr);
            cancel();
        }
    }

    bool isActive() const { return bool(m_connection) || bool(m_cancel); }

private:
    void swap(Subscription& other) noexcept
    {
        std::swap(m_connection, other.m_connection);
        std::swap(m_cancel, other.m_cancel);
    }

    QMetaObject::Connection m_connection;
    std::function<void()> m_cancel;
};

// Connects a functor to a signal and returns the owning handle.
template <typename Sender, typename Signal, typename Functor>
[[nodiscard]] Subscription subscribe(const Sender* sender, Signal signal, const QObject* context, Functor&& functor)
{
    return Subscription(QObject::connect(sender, signal, context, std::forward<Functor>(functor)));
}

} // namespace korvane
