#include "base/async/signal_wait.h"
#include "base/async/timeout.h"
#include "tests/support/run_task.h"

#include <QThread>

#include <gtest/gtest.h>

namespace korvane {
namespace {

    using namespace std::chrono_literals;
    using Notifier = detail::CompletionNotifier;

    QCoro::Task<bool> waitFor(Notifier* notifier, std::chrono::milliseconds limit)
    {
        SignalWait completed(notifier, &Notifier::completed, limit);
        co_return co_await completed;
    }

    // A signal emitted again before the event loop runs, or at the moment the limit passes, used to
    // reach a wait that had already ended (a queued call into a freed coroutine frame; seen with the
    // firmware client's notification bursts under the address sanitizer). Every case ends the wait
    // once, and later signals, timers and queued calls find nothing to touch.
    TEST(SignalWait, EndsOnceWhateverComesTogether)
    {
        struct Case {
            const char* name;
            int emitsBeforeTheLoop;
            std::chrono::milliseconds limit;
            bool limitDueBeforeTheLoop;
            bool expected;
        } cases[] = {
            {"one signal", 1, 2s, false, true},
            {"a burst of signals", 3, 2s, false, true},
            {"a signal as the limit passes", 2, 1ms, true, true},
            {"the limit alone", 0, 1ms, false, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Notifier notifier;
            auto waiting = waitFor(&notifier, c.limit);
            if (c.limitDueBeforeTheLoop) {
                // the race under test is the wait's own timer against the signal: the 1 ms limit has
                // to be due before the event loop runs, which only real time passing can make so
                QThread::msleep(5);
            }
            for (int i = 0; i < c.emitsBeforeTheLoop; ++i) {
                Q_EMIT notifier.completed();
            }
            EXPECT_EQ(test::runTask(std::move(waiting)), c.expected);
            Q_EMIT notifier.completed();
            test::drainEvents();
        }
    }

    TEST(SignalWait, AnObjectThatGoesAwayEndsTheWaitWithoutTheSignal)
    {
        auto notifier = std::make_unique<Notifier>();
        auto waiting = waitFor(notifier.get(), -1ms);
        notifier.reset();
        EXPECT_FALSE(test::runTask(std::move(waiting), 2s));
        EXPECT_TRUE(test::runTask(waitFor(nullptr, 1s)) == false);
    }

    TEST(SignalWait, ASignalBeforeTheAwaitIsKeptAndAWaitDroppedEarlyIsNeverResumed)
    {
        Notifier notifier;
        const auto early = [&]() -> QCoro::Task<bool> {
            SignalWait wait(&notifier, &Notifier::completed, 2s);
            Q_EMIT notifier.completed(); // before the co_await: not missed
            co_return co_await wait;
        };
        EXPECT_TRUE(test::runTask(early()));

        {
            SignalWait dropped(&notifier, &Notifier::completed, 1ms);
            Q_EMIT notifier.completed(); // its resumption is queued, then the wait goes away
        }
        test::drainEvents();
        SUCCEED();
    }

} // namespace
} // namespace korvane
