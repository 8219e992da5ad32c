#pragma once

#include "base/async/signal_wait.h"
#include "base/async/timeout.h"

#include <qcoro/qcorotask.h>

namespace korvane::test {

// Where a fake slow operation waits until the test lets it go on, instead of taking a real time:
//
//     QCoro::Task<> connect(DeviceKey) override { ++started; co_await gate.pass(); ... }
//     ...; ASSERT_TRUE(spinUntil([&] { return started == 1; })); gate.open();
//
// Once open it stays open: every later pass goes through at once.
class Gate {
public:
    void open()
    {
        m_open = true;
        Q_EMIT m_opened.completed();
    }
    bool isOpen() const { return m_open; }

    QCoro::Task<> pass()
    {
        if (!m_open) {
            SignalWait opened(&m_opened, &detail::CompletionNotifier::completed);
            co_await opened;
        }
    }

private:
    bool m_open = false;
    detail::CompletionNotifier m_opened;
};

} // namespace korvane::test
