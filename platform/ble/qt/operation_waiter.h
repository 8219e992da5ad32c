#pragma once

#include "base/async/signal_wait.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

namespace korvane {

// The outcome of one Qt Bluetooth operation that reports through signals: the signal handlers
// settle it once (later reports are ignored) and a coroutine waits for it with a limit.
// Handlers are connected with the waiter as context, so they end with it.
class OperationWaiter : public QObject {
    Q_OBJECT
public:
    bool isDone() const { return m_done; }
    bool failed() const { return m_failed; }
    int code() const { return m_code; }
    const QString& text() const { return m_text; }
    const QByteArray& value() const { return m_value; }

    void succeed(const QByteArray& value = {})
    {
        if (m_done)
            return;
        m_done = true;
        m_value = value;
        Q_EMIT settled();
    }
    void fail(int code, const QString& text)
    {
        if (m_done)
            return;
        m_done = m_failed = true;
        m_code = code;
        m_text = text;
        Q_EMIT settled();
    }

Q_SIGNALS:
    void settled();

private:
    bool m_done = false;
    bool m_failed = false;
    int m_code = 0;
    QString m_text;
    QByteArray m_value;
};

// Waits until the waiter is settled or the limit passes (then the waiter is left unsettled).
inline QCoro::Task<> waitSettled(std::shared_ptr<OperationWaiter> waiter, std::chrono::milliseconds limit)
{
    if (!waiter->isDone()) {
        SignalWait signalWait(waiter.get(), &OperationWaiter::settled, limit);
        co_await signalWait;
    }
}

} // namespace korvane
