/*
 * Checks the race between an operation and a time limit: whichever ends first decides between the
 * result, the operation's own error and a timeout error. The delays lie far apart, such as 5 ms
 * against 2 s, so that a slow machine does not change the winner.
 */
#include "base/async/timeout.h"
#include "tests/support/run_task.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace korvane {
namespace {

    using namespace std::chrono_literals;

    // An operation that ends after `delay` and records that it ended.
    QCoro::Task<int> slowOperation(std::chrono::milliseconds delay, std::shared_ptr<bool> ended, int value)
    {
        // The flag is a shared_ptr held by value, so it is still valid if the operation ends after
        // its caller stopped waiting.
        co_await QCoro::sleepFor(delay);
        *ended = true;
        co_return value;
    }

    QCoro::Task<int> failingOperation()
    {
        // Suspends first, so that the error arises while the caller is already waiting.
        co_await QCoro::sleepFor(1ms);
        throw std::runtime_error("broken");
    }

    TEST(WithTimeout, GivesTheResultWhenTheOperationWins)
    {
        auto ended = std::make_shared<bool>(false);
        EXPECT_EQ(test::runTask(withTimeout(slowOperation(5ms, ended, 42), 2s)), 42);
        EXPECT_TRUE(*ended);
    }

    TEST(WithTimeout, AbandonsTheWaitButLetsTheOperationFinish)
    {
        auto ended = std::make_shared<bool>(false);
        EXPECT_THROW(test::runTask(withTimeout(slowOperation(80ms, ended, 1), 10ms)), TimeoutException);
        EXPECT_FALSE(*ended) << "the wait ended before the operation";
        EXPECT_TRUE(test::spinUntil([&] { return *ended; })) << "the abandoned operation still runs to its end";
    }

    TEST(WithTimeout, PassesOnTheOperationsError)
    {
        EXPECT_THROW(test::runTask(withTimeout(failingOperation(), 2s)), std::runtime_error);
    }

    TEST(WithTimeout, CustomTimeoutErrorReplacesTheDefault)
    {
        auto ended = std::make_shared<bool>(false);
        auto task = withTimeout(slowOperation(50ms, ended, 1), 5ms, [] { throw std::logic_error("custom"); });
        EXPECT_THROW(test::runTask(std::move(task)), std::logic_error);
        // Lets the abandoned operation end here rather than during a later test.
        test::spinUntil([&] { return *ended; });
    }

    TEST(WithTimeout, AnOperationThatEndsAtOnceNeedsNoEventLoop)
    {
        // Has no co_await, so its result is there without a timer or event.
        auto immediate = []() -> QCoro::Task<int> { co_return 5; };
        EXPECT_EQ(test::runTask(withTimeout(immediate(), 1ms)), 5);
    }

} // namespace
} // namespace korvane
