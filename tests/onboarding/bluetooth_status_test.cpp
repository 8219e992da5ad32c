/*
 * Follows the Bluetooth adapter state up through each layer: the mapping to a status, the local
 * repository over a simulated radio, the bloc, and the adapter that shows the state name.
 * localRepository() feeds the bloc from the simulated radio, while PushedStatusRepository hands it
 * exact values and counts the calls it receives. Events and first stream values are handled
 * asynchronously, so tests wait with spinUntil for a state they expect and drain the event loop
 * where a state must not change. Every test that builds a bloc closes it before it ends.
 */
#include "app/features/bluetooth_status/data/bluetooth_local_status_repository.h"
#include "app/features/bluetooth_status/presentation/bluetooth_status_bloc.h"
#include "app/features/bluetooth_status/presentation/bluetooth_status_bloc_adapter.h"
#include "platform/ble/simulated/simulated_ble_central.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace korvane {
namespace {

    using namespace std::chrono_literals;

    // The demo radio with the adapter on or off at start.
    std::shared_ptr<SimulatedBleCentral> demoRadio(bool poweredOn = true)
    {
        SimulatedScenario scenario;
        scenario.adapterPoweredOn = poweredOn;
        return std::make_shared<SimulatedBleCentral>(scenario);
    }

    // The default argument is evaluated on each call, so callers that pass no radio each get a
    // fresh one with the adapter on and share no state.
    std::shared_ptr<BluetoothLocalStatusRepository> localRepository(std::shared_ptr<BleCentral> central = demoRadio())
    {
        return std::make_shared<BluetoothLocalStatusRepository>(
            std::make_shared<LocalBluetoothAdapterController>(central),
            std::make_shared<BluetoothAdapterStateToBluetoothStatus>());
    }

    // A status source whose stream values are pushed by the test.
    class PushedStatusRepository final : public BluetoothStatusRepository {
    public:
        // Holds a single listener: a second call replaces the first. The subscription's cancel
        // action uses this object, so the repository must still exist when it runs. Nothing is
        // delivered on subscribing, unlike the local repository, which leaves the bloc in its
        // initial state until a test pushes.
        Subscription streamBluetoothStatus(std::function<void(BluetoothStatus)> onStatus) override
        {
            m_listener = std::move(onStatus);
            return Subscription(std::function<void()>([this] { m_listener = nullptr; }));
        }
        QCoro::Task<BluetoothStatus> bluetoothStatus() override
        {
            // Counted so that a test can tell a state that came from a query from one that came
            // over the stream.
            ++checks;
            co_return current;
        }
        // a platform that lets the program switch the adapter on does so at once
        QCoro::Task<bool> requestEnable() override
        {
            // Counted before the refusal, so a refused request shows up too.
            ++enableRequests;
            if (!canSwitchOn)
                co_return false;
            // The stored status changes before the push, so a query made in answer to the push
            // already finds the adapter on.
            current = BluetoothStatus::enabled;
            push(current);
            co_return true;
        }
        // Without a listener the value is dropped. A pushed value is not stored in current, so the
        // stream and the query can be made to give different answers.
        void push(BluetoothStatus status)
        {
            if (m_listener)
                m_listener(status);
        }
        bool isListened() const { return bool(m_listener); }
        BluetoothStatus current = BluetoothStatus::enabled;
        bool canSwitchOn = true;
        int enableRequests = 0;
        int checks = 0;

    private:
        std::function<void(BluetoothStatus)> m_listener;
    };

    TEST(BluetoothAdapterStateToBluetoothStatus, OnlyAnAdapterThatIsOnIsEnabled)
    {
        const BluetoothAdapterStateToBluetoothStatus map;
        EXPECT_EQ(map(BleAdapterState::On), BluetoothStatus::enabled);
        EXPECT_EQ(map(BleAdapterState::Off), BluetoothStatus::disabled);
        EXPECT_EQ(map(BleAdapterState::Missing), BluetoothStatus::disabled);
    }

    // The stream gives the current status after the listener is attached, then every change of the
    // radio's adapter; the query follows the adapter too.
    TEST(BluetoothLocalStatusRepository, StreamsTheAdapterStatusAndItsChanges)
    {
        // Running both ways round keeps a fixed answer from passing: with the adapter on, the
        // expected list is enabled, disabled; with it off, disabled, enabled.
        for (const bool poweredOn : {true, false}) {
            SCOPED_TRACE(poweredOn ? "adapter on at start" : "adapter off at start");
            auto radio = demoRadio(poweredOn);
            auto repository = localRepository(radio);
            const BluetoothStatus first = poweredOn ? BluetoothStatus::enabled : BluetoothStatus::disabled;
            const BluetoothStatus second = poweredOn ? BluetoothStatus::disabled : BluetoothStatus::enabled;
            std::vector<BluetoothStatus> seen;
            auto subscription
                = repository->streamBluetoothStatus([&](BluetoothStatus status) { seen.push_back(status); });
            EXPECT_TRUE(seen.empty()) << "never delivered synchronously";
            // ASSERT, because the comparisons below count on exactly one element being there.
            ASSERT_TRUE(test::spinUntil([&] { return seen.size() == 1; }));
            EXPECT_EQ(seen, std::vector<BluetoothStatus>{first});
            EXPECT_EQ(test::runTask(repository->bluetoothStatus()), first);

            // The change is checked without spinning: only the first status is deferred, while
            // later changes reach the listener before setAdapterPoweredOn returns.
            radio->setAdapterPoweredOn(!poweredOn);
            EXPECT_EQ(seen, (std::vector<BluetoothStatus>{first, second}));
            EXPECT_EQ(test::runTask(repository->bluetoothStatus()), second);

            subscription.cancel();
            // A real change back to the starting value; a listener still attached would bring the
            // count to 3.
            radio->setAdapterPoweredOn(poweredOn);
            EXPECT_EQ(seen.size(), 2u) << "a cancelled subscription hears nothing";
        }

        std::vector<BluetoothStatus> dropped;
        // Cancelled before the event loop has turned, while the first status is still waiting for
        // delivery. The temporary repository pointer goes at the end of the statement too, so the
        // pending delivery must cope with both.
        localRepository()->streamBluetoothStatus([&](BluetoothStatus status) { dropped.push_back(status); }).cancel();
        test::drainEvents();
        EXPECT_TRUE(dropped.empty()) << "not even the first status";
    }

    TEST(BluetoothStatusBloc, FreshBlocMovesFromInitialToEnabledWithoutAnyEvent)
    {
        auto bloc = std::make_shared<BluetoothStatusBloc>(localRepository());
        // Checked before the event loop runs, as the first stream value would already have moved
        // the bloc on.
        EXPECT_TRUE(bloc->is<BluetoothStatusInitial>());
        EXPECT_TRUE(test::spinUntil([&] { return bloc->is<BluetoothStatusEnabled>(); }));
        test::runTask(bloc->close());
    }

    TEST(BluetoothStatusBloc, ChangedEventMapsEveryStatus)
    {
        struct Case {
            BluetoothStatus status;
            QString state;
        };
        const Case cases[] = {
            {BluetoothStatus::disabled, "BluetoothStatusDisabled"},
            {BluetoothStatus::unavailable, "BluetoothStatusLoading"},
            {BluetoothStatus::unknown, "BluetoothStatusLoading"},
            {BluetoothStatus::enabled, "BluetoothStatusEnabled"},
        };
        auto repository = std::make_shared<PushedStatusRepository>();
        auto bloc = std::make_shared<BluetoothStatusBloc>(repository);
        // One bloc goes through all rows, so each row starts from the state the row before it left
        // behind.
        for (const Case& c : cases) {
            bloc->add(BluetoothStatusChanged{c.status});
            EXPECT_TRUE(test::spinUntil([&] { return stateName(bloc->state()) == c.state; }))
                << "status " << int(c.status) << " gave " << stateName(bloc->state()).toStdString();
        }
        test::runTask(bloc->close());
    }

    // The counterpart of the test above: sent as events, unavailable and unknown lead to Loading,
    // but arriving on the stream they are filtered out before they become events.
    TEST(BluetoothStatusBloc, StreamForwardsOnlyEnabledAndDisabled)
    {
        auto repository = std::make_shared<PushedStatusRepository>();
        auto bloc = std::make_shared<BluetoothStatusBloc>(repository);
        repository->push(BluetoothStatus::unavailable);
        repository->push(BluetoothStatus::unknown);
        // Gives a wrongly forwarded value time to be handled; without it the state would still be
        // Initial simply because nothing had run yet.
        test::drainEvents();
        EXPECT_TRUE(bloc->is<BluetoothStatusInitial>()) << "index 2 and 3 on the stream are ignored";
        repository->push(BluetoothStatus::disabled);
        EXPECT_TRUE(test::spinUntil([&] { return bloc->is<BluetoothStatusDisabled>(); }));
        test::runTask(bloc->close());
        EXPECT_FALSE(repository->isListened()) << "closing cancels the stream subscription";
    }

    TEST(BluetoothStatusBloc, CheckAsksTheRepositoryAndEnableAsksTheSystemThenChecksAgain)
    {
        struct Case {
            const char* name;
            bool canSwitchOn; // the platform lets the program switch the adapter on
            BluetoothStatus afterRequest; // what the check after the request finds
            const char* state;
        };
        const Case cases[] = {
            {"switched on by the request", true, BluetoothStatus::enabled, "BluetoothStatusEnabled"},
            {"refused, and still off", false, BluetoothStatus::disabled, "BluetoothStatusDisabled"},
            {"refused, but the user switched it on meanwhile", false, BluetoothStatus::enabled,
                "BluetoothStatusEnabled"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            auto repository = std::make_shared<PushedStatusRepository>();
            auto bloc = std::make_shared<BluetoothStatusBloc>(repository);
            // The fake starts as enabled, so this has to be set before the first check for that
            // check to give Disabled.
            repository->current = BluetoothStatus::disabled;
            bloc->add(CheckBluetoothStatus{});
            EXPECT_TRUE(test::spinUntil([&] { return bloc->is<BluetoothStatusDisabled>(); }));
            repository->canSwitchOn = c.canSwitchOn;
            // When the request is granted, requestEnable() sets the status itself. When it is
            // refused, the status must be in place before the event is added, since the check
            // follows the request at once.
            if (!c.canSwitchOn)
                repository->current = c.afterRequest;
            bloc->add(EnableBluetooth{});
            // the request, then a check of the status
            EXPECT_TRUE(test::spinUntil([&] { return repository->enableRequests == 1 && repository->checks == 2; }));
            // The counter rises before the bloc has turned the answer into a state, so the loop
            // gets another round.
            QCoreApplication::processEvents();
            EXPECT_EQ(stateName(bloc->state()), QString::fromLatin1(c.state));
            test::runTask(bloc->close());
        }
    }

    // The bloc over the demo radio: off at start, switched off while running, switched on by Retry.
    TEST(BluetoothStatusBloc, FollowsTheDemoRadiosAdapter)
    {
        // Starts off and has one script entry that switches the adapter on, so both states appear
        // without the test touching the radio.
        SimulatedScenario scenario = SimulatedScenario::fromJson(
            R"({"timeScale": 0.001, "adapterPoweredOn": false, "adapterScript": [{"atS": 20, "poweredOn": true}]})");
        auto radio = std::make_shared<SimulatedBleCentral>(scenario);
        auto bloc = std::make_shared<BluetoothStatusBloc>(localRepository(radio));
        EXPECT_TRUE(test::spinUntil([&] { return bloc->is<BluetoothStatusDisabled>(); })) << "off at start";
        EXPECT_TRUE(test::spinUntil([&] { return bloc->is<BluetoothStatusEnabled>(); }))
            << "switched on by the scenario";

        radio->setAdapterPoweredOn(false);
        EXPECT_TRUE(test::spinUntil([&] { return bloc->is<BluetoothStatusDisabled>(); }))
            << "switched off while running";
        // and says why, once the radio told
        EXPECT_TRUE(test::spinUntil([&] {
            const auto* disabled = std::get_if<BluetoothStatusDisabled>(&bloc->state());
            return disabled && disabled->cause == BleUnusableCause::AdapterOff;
        }));

        bloc->add(EnableBluetooth{}); // "Retry"
        EXPECT_TRUE(test::spinUntil([&] { return bloc->is<BluetoothStatusEnabled>(); }));
        EXPECT_EQ(radio->adapterState(), BleAdapterState::On) << "the demo radio lets the program switch it on";
        test::runTask(bloc->close());
    }

    TEST(BluetoothStatusBlocAdapter, ShowsTheStateNameAndSendsEvents)
    {
        auto repository = std::make_shared<PushedStatusRepository>();
        BluetoothStatusBlocAdapter adapter(std::make_shared<BluetoothStatusBloc>(repository));
        int changes = 0;
        QObject::connect(&adapter, &BluetoothStatusBlocAdapter::stateChanged, [&] { ++changes; });
        EXPECT_EQ(adapter.state(), "BluetoothStatusInitial");
        repository->current = BluetoothStatus::disabled;
        adapter.checkBluetoothStatus();
        EXPECT_TRUE(test::spinUntil([&] { return adapter.state() == "BluetoothStatusDisabled"; }));
        adapter.enableBluetooth();
        EXPECT_TRUE(test::spinUntil([&] { return adapter.state() == "BluetoothStatusEnabled"; }));
        // One signal for Initial to Disabled and one for Disabled to Enabled.
        EXPECT_EQ(changes, 2);
        test::runTask(adapter.bloc()->close());
    }

} // namespace
} // namespace korvane
