#include "app/features/bluetooth_status/data/bluetooth_local_status_repository.h"
#include "app/features/bluetooth_status/presentation/bluetooth_status_bloc.h"
#include "app/features/bluetooth_status/presentation/bluetooth_status_bloc_adapter.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

using namespace std::chrono_literals;

std::shared_ptr<BluetoothLocalStatusRepository> localRepository()
{
    return std::make_shared<BluetoothLocalStatusRepository>(std::make_shared<LocalBluetoothAdapterController>(),
                                                            std::make_shared<BluetoothAdapterStateToBluetoothStatus>());
}

// A status source whose stream values are pushed by the test.
class PushedStatusRepository final : public BluetoothStatusRepository {
public:
    Subscription streamBluetoothStatus(std::function<void(BluetoothStatus)> onStatus) override
    {
        m_listener = std::move(onStatus);
        return Subscription(std::function<void()>([this] { m_listener = nullptr; }));
    }
    QCoro::Task<BluetoothStatus> bluetoothStatus() override { co_return current; }
    void push(BluetoothStatus status)
    {
        if (m_listener) m_listener(status);
    }
    bool isListened() const { return bool(m_listener); }
    BluetoothStatus current = BluetoothStatus::enabled;

private:
    std::function<void(BluetoothStatus)> m_listener;
};

TEST(BluetoothLocalStatusRepository, ReportsEnabledOnceAfterTheListenerIsAttachedAndQueriesEnabled)
{
    auto repository = localRepository();
    std::vector<BluetoothStatus> seen;
    auto subscription = repository->streamBluetoothStatus([&](BluetoothStatus status) { seen.push_back(status); });
    EXPECT_TRUE(seen.empty()) << "never delivered synchronously";
    test::spinFor(20ms);
    EXPECT_EQ(seen, std::vector<BluetoothStatus>{BluetoothStatus::enabled});
    EXPECT_EQ(test::runTask(repository->bluetoothStatus()), BluetoothStatus::enabled);

    std::vector<BluetoothStatus> dropped;
    repository->streamBluetoothStatus([&](BluetoothStatus status) { dropped.push_back(status); }).cancel();
    test::spinFor(20ms);
    EXPECT_TRUE(dropped.empty()) << "a cancelled subscription hears nothing";
}

TEST(BluetoothStatusBloc, FreshBlocMovesFromInitialToEnabledWithoutAnyEvent)
{
    auto bloc = std::make_shared<BluetoothStatusBloc>(localRepository());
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
    for (const Case& c : cases) {
        bloc->add(BluetoothStatusChanged{c.status});
        EXPECT_TRUE(test::spinUntil([&] { return stateName(bloc->state()) == c.state; }))
            << "status " << int(c.status) << " gave " << stateName(bloc->state()).toStdString();
    }
    test::runTask(bloc->close());
}

TEST(BluetoothStatusBloc, StreamForwardsOnlyEnabledAndDisabled)
{
    auto repository = std::make_shared<PushedStatusRepository>();
    auto bloc = std::make_shared<BluetoothStatusBloc>(repository);
    repository->push(BluetoothStatus::unavailable);
    repository->push(BluetoothStatus::unknown);
    test::spinFor(10ms);
    EXPECT_TRUE(bloc->is<BluetoothStatusInitial>()) << "index 2 and 3 on the stream are ignored";
    repository->push(BluetoothStatus::disabled);
    EXPECT_TRUE(test::spinUntil([&] { return bloc->is<BluetoothStatusDisabled>(); }));
    test::runTask(bloc->close());
    EXPECT_FALSE(repository->isListened()) << "closing cancels the stream subscription";
}

TEST(BluetoothStatusBloc, CheckAsksTheRepositoryAndEnableGivesEnabled)
{
    auto repository = std::make_shared<PushedStatusRepository>();
    auto bloc = std::make_shared<BluetoothStatusBloc>(repository);
    repository->current = BluetoothStatus::disabled;
    bloc->add(CheckBluetoothStatus{});
    EXPECT_TRUE(test::spinUntil([&] { return bloc->is<BluetoothStatusDisabled>(); }));
    bloc->add(EnableBluetooth{});
    EXPECT_TRUE(bloc->is<BluetoothStatusEnabled>());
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
    EXPECT_EQ(adapter.state(), "BluetoothStatusEnabled");
    EXPECT_EQ(changes, 2);
    test::runTask(adapter.bloc()->close());
}

} // namespace
} // namespace korvane
