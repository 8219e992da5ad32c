/*
 * Drives a small state machine through an adapter and checks what the adapter's hooks, its change
 * signal and its current-state text show. Events go in through add, a coroutine handler emits
 * states, and the adapter passes each one on as onState, stateChanged and afterState. The Start
 * handler suspends on a timer, so the tests spin the event loop until an expected state appears
 * before taking the next step.
 */
#include "base/async/timeout.h"
#include "base/bloc/bloc.h"
#include "app/common/bloc/bloc_adapter.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QTimer>

namespace korvane {
namespace {

    using namespace std::chrono_literals;

    struct Start {};
    struct Finish {};
    using JobEvent = std::variant<Start, Finish>;

    struct Idle {};
    struct Working {};
    struct Done {};
    using JobState = std::variant<Idle, Working, Done>;

    QString stateName(const JobState& state)
    {
        // Indexed by the variant's position, so the order must match the alternatives of JobState:
        // Working is alternative 1 and yields "Working". A new state needs its name at the same
        // position.
        static const char* const names[] = {"Idle", "Working", "Done"};
        return QString::fromLatin1(names[state.index()]);
    }

    // Start publishes Working and then waits for Finish before publishing Done.
    class JobBloc : public Bloc<JobEvent, JobState> {
    public:
        JobBloc()
            : Bloc(Idle{})
        {
            on<Start>([this](Start) -> QCoro::Task<> {
                emit(Working{});
                // The handler suspends here until m_finish fires, which lets a test catch the
                // machine in Working and act on it there.
                SignalWait finished(&m_finish, &QTimer::timeout, 10s);
                co_await finished;
                emit(Done{});
            });
            on<Finish>([this](Finish) -> QCoro::Task<> {
                finishNow();
                co_return;
            });
        }

        // A zero interval fires from the event loop and not inside this call, so the waiting
        // handler resumes only after the caller has returned. Public because a closed machine no
        // longer takes Finish.
        void finishNow() { m_finish.start(0); }

    private:
        QTimer m_finish;
    };

    // The adapter's hooks, in the order they run.
    class JobAdapter : public BlocAdapter<JobBloc> {
    public:
        using BlocAdapter::BlocAdapter;
        std::vector<QString> calls;

    private:
        void onState(const JobState& state) override
        {
            // Notes the argument beside the adapter's own state(), so a hook that ran too early
            // would show up as "on Working Idle".
            calls.push_back("on " + stateName(state) + " " + this->state());
        }
        void afterState(const JobState& state) override { calls.push_back("after " + stateName(state)); }
    };

    TEST(BlocAdapter, FollowsThePublishedStatesThroughItsHooks)
    {
        auto bloc = std::make_shared<JobBloc>();
        JobAdapter adapter(bloc);
        int changes = 0;
        QObject::connect(&adapter, &BlocAdapterBase::stateChanged, [&] {
            ++changes;
            // Goes into the same list as the hooks, so one comparison also fixes the signal's
            // place between them.
            adapter.calls.push_back("changed");
        });
        EXPECT_EQ(adapter.state(), "Idle");

        bloc->add(Start{});
        ASSERT_TRUE(test::spinUntil([&] { return adapter.state() == "Working"; }));
        bloc->add(Finish{});
        ASSERT_TRUE(test::spinUntil([&] { return adapter.state() == "Done"; }));
        EXPECT_EQ(changes, 2);
        // onState sees the new state already current, afterState runs once the views have followed
        const std::vector<QString> expected{
            "on Working Working", "changed", "after Working", "on Done Done", "changed", "after Done"};
        EXPECT_EQ(adapter.calls, expected);
    }

    // However the adapter goes — closed by its owner or destroyed — its machine is closed, a handler
    // still running ends on its own and its later states are dropped.
    TEST(BlocAdapter, ClosesItsMachineWhenClosedOrDestroyed)
    {
        struct Case {
            const char* name;
            // When set, the machine is in Working with its Start handler suspended at the moment
            // the adapter goes.
            bool handlerRunning;
            bool destroy;
        };
        const Case cases[] = {
            {"destroyed, idle", false, true},
            {"destroyed, a handler running", true, true},
            {"closed, a handler running", true, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            auto bloc = std::make_shared<JobBloc>();
            auto adapter = std::make_unique<JobAdapter>(bloc);
            int changes = 0;
            QObject::connect(adapter.get(), &BlocAdapterBase::stateChanged, [&] { ++changes; });
            if (c.handlerRunning) {
                bloc->add(Start{});
                ASSERT_TRUE(test::spinUntil([&] { return bloc->is<Working>(); }));
            }
            // With a running handler, Working may already have been counted, so the later check
            // compares with this value and not with zero.
            const int before = changes;
            if (c.destroy) {
                adapter.reset();
            } else {
                adapter->close();
            }
            EXPECT_TRUE(bloc->isClosed());
            bloc->add(Finish{}); // ignored: closed
            // Gives a wrongly accepted Finish the chance to fire the timer and publish Done before
            // the check.
            test::drainEvents();
            EXPECT_FALSE(bloc->is<Done>());
            // Starts the timer directly, since Finish was ignored. The suspended Start handler
            // needs this to end, and close waits for it.
            bloc->finishNow();
            test::runTask(bloc->close()); // the running handler has ended
            EXPECT_FALSE(bloc->is<Done>()) << "its state came after the close";
            if (adapter) {
                EXPECT_EQ(changes, before) << "a closed adapter follows nothing";
                adapter.reset(); // closing twice is harmless
            }
        }
    }

} // namespace
} // namespace korvane
