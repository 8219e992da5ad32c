/*
 * Checks how a bloc publishes states, runs handlers side by side and shuts down. Each Load carries
 * a gate: its handler emits Loading, suspends at the gate and then emits Loaded, so the test
 * decides which handler ends first. Listeners record what is published. The shutdown tests use the
 * same gates to hold a handler while the bloc is closed or loses its last outside owner.
 */
#include "base/bloc/bloc.h"
#include "tests/support/gate.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

    // Loads `value` once the test opens the gate.
    struct Load {
        int value;
        // Shared, so every copy of the event refers to the gate the test opens. Several events may
        // also wait at one gate.
        std::shared_ptr<test::Gate> gate;
    };
    struct Reset {};
    using CounterEvent = std::variant<Load, Reset>;

    // The states define equality so that whole vectors of the variant can be compared; two Initial
    // values are equal by having no fields, while Loaded compares its value.
    struct Initial {
        bool operator==(const Initial&) const = default;
    };
    struct Loading {
        bool operator==(const Loading&) const = default;
    };
    struct Loaded {
        int value;
        bool operator==(const Loaded&) const = default;
    };
    using CounterState = std::variant<Initial, Loading, Loaded>;

    class CounterBloc : public Bloc<CounterEvent, CounterState> {
    public:
        CounterBloc()
            : Bloc(Initial{})
        {
            // The event is taken by value, so it lives in the coroutine's frame and its value is
            // still there after the wait at the gate.
            on<Load>([this](Load event) -> QCoro::Task<> {
                emit(Loading{});
                co_await event.gate->pass();
                emit(Loaded{event.value});
            });
            on<Reset>([this](Reset) -> QCoro::Task<> {
                emit(Initial{});
                co_return;
            });
        }
    };

    TEST(Bloc, HandlersOfSeveralEventsInterleave)
    {
        auto bloc = std::make_shared<CounterBloc>();
        std::vector<CounterState> seen;
        auto subscription = bloc->listen([&](const CounterState& state) { seen.push_back(state); });
        const auto first = std::make_shared<test::Gate>();
        const auto second = std::make_shared<test::Gate>();
        bloc->add(Load{1, first});
        bloc->add(Load{2, second});
        // Only the second gate is open. If handlers ran one after another, the first would block
        // the second, Loaded{2} would never arrive and the wait below would fail.
        second->open();
        ASSERT_TRUE(test::spinUntil([&] { return seen.size() >= 2; }));
        first->open();
        ASSERT_TRUE(test::spinUntil([&] { return seen.size() >= 3; }));
        test::runTask(bloc->close());
        // the second load finishes first; the constant Loading state is published once
        std::vector<CounterState> expected{Loading{}, Loaded{2}, Loaded{1}};
        EXPECT_EQ(seen, expected);
    }

    TEST(Bloc, ConstantStateIsNotPublishedAgainButEqualFieldStatesAre)
    {
        auto bloc = std::make_shared<CounterBloc>();
        int published = 0;
        auto subscription = bloc->listen([&](const CounterState&) { ++published; });
        bloc->add(Reset{}); // Initial is current: nothing
        EXPECT_EQ(published, 0);
        std::vector<CounterState> seen;
        // Joins after the Reset and gets the same later states as the counter, keeping their
        // order.
        auto recorder = bloc->listen([&](const CounterState& state) { seen.push_back(state); });
        const auto gate = std::make_shared<test::Gate>();
        bloc->add(Load{3, gate});
        bloc->add(Load{3, gate});
        gate->open();
        // Two loads emit four states, Loading, Loading, Loaded{3} and Loaded{3}, and one Loading
        // is dropped, which leaves three.
        ASSERT_TRUE(test::spinUntil([&] { return published == 3; }));
        test::runTask(bloc->close());
        std::vector<CounterState> expected{Loading{}, Loaded{3}, Loaded{3}};
        EXPECT_EQ(seen, expected) << "the second Loading is dropped, both Loaded states with fields are published";
    }

    TEST(Bloc, CloseWaitsForRunningHandlersAndSilencesThem)
    {
        auto bloc = std::make_shared<CounterBloc>();
        int published = 0;
        auto subscription = bloc->listen([&](const CounterState&) { ++published; });
        const auto gate = std::make_shared<test::Gate>();
        bloc->add(Load{9, gate});
        // Nothing spins the event loop between add and this check, so the handler must run up to
        // its first suspension inside add.
        EXPECT_EQ(published, 1);
        // The task is held without being run to its end, so it can be inspected while the handler
        // still waits at its gate.
        auto closing = bloc->close();
        test::drainEvents();
        EXPECT_FALSE(closing.isReady()) << "close waits for the running handler";
        gate->open();
        test::runTask(std::move(closing));
        EXPECT_EQ(published, 1) << "a state emitted after close is dropped";
        // Loaded{9} was dropped, so the state stays as it was when close was called.
        EXPECT_TRUE(bloc->is<Loading>());
        bloc->add(Reset{});
        EXPECT_TRUE(bloc->is<Loading>()) << "a closed bloc takes no events";
    }

    // Closing, then dropping the last outside owner while handlers still run: the wait for them
    // must not read the machine after it is gone (it did, found by the address sanitizer).
    TEST(Bloc, CloseOutlivesTheLastOwner)
    {
        auto bloc = std::make_shared<CounterBloc>();
        // Watches for the machine's destruction without keeping it alive.
        const std::weak_ptr<CounterBloc> weak = bloc;
        const auto gate = std::make_shared<test::Gate>();
        bloc->add(Load{1, gate});
        // A second handler at the same gate makes the close wait for more than one to end.
        bloc->add(Load{2, gate});
        auto closing = bloc->close();
        bloc.reset();
        gate->open();
        test::runTask(std::move(closing));
        EXPECT_TRUE(test::spinUntil([&] { return weak.expired(); }));
    }

    TEST(Bloc, RunningHandlerKeepsTheBlocAlive)
    {
        const auto gate = std::make_shared<test::Gate>();
        std::weak_ptr<CounterBloc> weak;
        {
            // Leaving this block drops the only outside owner without a close, so the suspended
            // handler alone has to keep the machine.
            auto bloc = std::make_shared<CounterBloc>();
            weak = bloc;
            bloc->add(Load{1, gate});
        }
        // Lets a premature destruction happen before the check.
        test::drainEvents();
        EXPECT_FALSE(weak.expired());
        gate->open();
        // Expiry shows that the handler's hold ends with the handler and that no ownership cycle
        // remains.
        EXPECT_TRUE(test::spinUntil([&] { return weak.expired(); }));
    }

} // namespace
} // namespace korvane
