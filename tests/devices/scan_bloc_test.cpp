/*
 * Drives the scan state machine with events and checks the states it reaches, together with the
 * display order and the history fed from its lists. A fake repository hands out streams that the
 * tests publish into, and a manual clock moves only when told to. The bloc handles events and
 * timers on the event loop, so tests spin until an expected state appears, or drain the loop
 * before checking that nothing changed. The DisplayOrder tests need neither and call arrange
 * directly.
 */
#include "app/features/device/domain/history/device_history.h"
#include "app/features/device/presentation/scan/scan_bloc.h"
#include "tests/devices/device_test_support.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace korvane;
using korvane::test::deviceKeys;
using korvane::test::namedSensor;

namespace {

// A repository whose device streams the test drives.
class FakeScanRepository final : public IScanRepository {
public:
    QCoro::Task<std::shared_ptr<DeviceListStream>> startScan() override
    {
        // Counted before the failure check, so a start that throws is included in starts but adds
        // no stream.
        ++starts;
        if (failStart)
            throw std::runtime_error("no radio");
        auto stream = std::make_shared<DeviceListStream>();
        // Stored before the wait below, so a test can already reach the stream by its index while
        // the start is held.
        streams << stream;
        if (holdStart) {
            // the first start waits until released, so a refresh can overtake it
            holdStart = false;
            // The five seconds are an upper limit: if releaser is not fired, the start goes on by
            // itself and the test does not hang.
            co_await qCoro(&releaser, &QTimer::timeout, std::chrono::seconds(5));
        }
        co_return stream;
    }
    QCoro::Task<> stopScan() override
    {
        ++stops;
        co_return;
    }
    void clearCache() override { ++clears; }
    std::optional<Device> findDevice(const DeviceKey&) const override { return std::nullopt; }
    QList<Device> lastDevices() const override { return {}; }

    // In order of creation, so index 0 belongs to the first successful or held start and the last
    // entry to the newest.
    QList<std::shared_ptr<DeviceListStream>> streams;
    int starts = 0;
    int stops = 0;
    int clears = 0;
    bool failStart = false;
    bool holdStart = false;
    QTimer releaser;
};

struct ScanBlocFixture : ::testing::Test {
    std::shared_ptr<FakeScanRepository> repository = std::make_shared<FakeScanRepository>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // The restart interval is cut to 60 ms because the bloc's restart timer runs in real time.
    // keptAfterPause keeps its own value, and the pause test reads it from here.
    ScanBlocTimings timings{std::chrono::milliseconds(60)};
    // Has to stay after the repository, clock and timings, since members are initialised in the
    // order they are declared and this one is built from them.
    std::shared_ptr<ScanBloc> bloc = std::make_shared<ScanBloc>(repository, clock, timings);

    // Waits for the bloc to finish closing while the repository and clock it uses still exist.
    void TearDown() override { test::runTask(bloc->close()); }

    // Gives an empty list for any state other than ScanDevicesUpdated, so an empty result alone
    // does not tell which state the bloc is in.
    QStringList shownKeys() const
    {
        const auto* updated = std::get_if<ScanDevicesUpdated>(&bloc->state());
        return updated ? deviceKeys(updated->devices) : QStringList();
    }
    // A negative index means the newest stream. An explicit index reaches an older one, as the
    // generation test does. A stream must exist by then, so tests first wait for the start.
    void publish(const QList<Device>& devices, int stream = -1)
    {
        repository->streams[stream < 0 ? repository->streams.size() - 1 : stream]->publish(devices);
    }
};

} // namespace

TEST(DisplayOrder, WorkedExampleKeepsShownDevicesStill)
{
    struct Step {
        QList<Device> incoming;
        QStringList shown;
    };
    const Device a70 = namedSensor("A", -70), b50 = namedSensor("B", -50), a40 = namedSensor("A", -40);
    const Device c60 = namedSensor("C", -60), f55 = namedSensor("F", -55), d50 = namedSensor("D", -50);
    // A newcomer goes in front of the first shown device that is not stronger than it; shown
    // devices keep their places when their signal changes. A rising to -40 therefore stays behind
    // B, F at -55 lands between A and C at -60, and D at -50 goes ahead of its equal, B. A drops
    // out in the sixth step, so it returns in the last one as a newcomer, in front.
    const Step steps[] = {
        {{a70, b50}, {"B", "A"}},
        {{a40, b50}, {"B", "A"}},
        {{a40, b50, c60}, {"B", "A", "C"}},
        {{a40, b50, c60, f55}, {"B", "A", "F", "C"}},
        {{a40, b50, c60, f55, d50}, {"D", "B", "A", "F", "C"}},
        {{f55, c60}, {"F", "C"}},
        {{f55, c60, a40}, {"A", "F", "C"}},
    };
    // One object serves all the steps, because each expected order builds on the one before it.
    DisplayOrder order;
    for (const Step& step : steps) {
        EXPECT_EQ(deviceKeys(order.arrange(step.incoming)), step.shown);
    }
}

TEST(DisplayOrder, NewcomersMatchOneByOneInsertion)
{
    struct Case {
        const char* name;
        QList<Device> first;
        QList<Device> second;
        QStringList shown;
    } cases[] = {
        {"equal RSSI: later newcomer in front", {},
            {namedSensor("X", -60), namedSensor("Y", -60), namedSensor("Z", -60)}, {"Z", "Y", "X"}},
        {"missing RSSI counts as -999 and goes after the rest", {namedSensor("A", -90)},
            {namedSensor("A", -90), namedSensor("N", std::nullopt), namedSensor("M", -999)}, {"A", "M", "N"}},
        {"newcomers sharing a gap keep strongest first", {namedSensor("A", -30), namedSensor("B", -80)},
            {namedSensor("A", -30), namedSensor("B", -80), namedSensor("P", -70), namedSensor("Q", -40),
                namedSensor("R", -40)},
            {"A", "R", "Q", "P", "B"}},
        {"duplicate key keeps first position", {},
            {namedSensor("A", -10), namedSensor("B", -20), namedSensor("A", -90)}, {"B", "A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty order. In the shared-gap case P goes before B, Q before
        // P, and R before its equal Q, giving A, R, Q, P, B. In the duplicate case A counts with
        // its later -90, not -10, so B at -20 comes first.
        DisplayOrder order;
        if (!c.first.isEmpty())
            order.arrange(c.first);
        EXPECT_EQ(deviceKeys(order.arrange(c.second)), c.shown);
    }
}

TEST(DisplayOrder, PhantomHostKeyInEveryForm)
{
    // Letter case and separators make no difference. The counterexamples below are one digit off,
    // one pair short and empty, so the whole address has to match.
    for (const char* key : {"F4:5E:00:00:00:00", "f4:5e:00:00:00:00", "F45E00000000", "f4 5e 00 00 00 00"}) {
        EXPECT_TRUE(isPhantomHostDevice(key)) << key;
    }
    for (const char* key : {"F4:5E:00:00:00:01", "F4:5E:00:00:00", ""}) {
        EXPECT_FALSE(isPhantomHostDevice(key)) << key;
    }
}

TEST_F(ScanBlocFixture, ShowsNamedDevicesOnlyAndKeepsTheLastListWhenAllVanish)
{
    bloc->add(ScanRequest{});
    ASSERT_TRUE(test::spinUntil([&] { return repository->starts == 1 && !repository->streams.isEmpty(); }));
    EXPECT_TRUE(bloc->is<ScanLoading>());

    Metrics unnamed;
    const Device unknown = UnknownDevice(DeviceKey{"U"}, unnamed);
    // The second device has a name and a strong signal but carries the phantom host key in lower
    // case. With the unknown device beside it nothing is left to show, so the bloc keeps loading.
    publish({unknown, namedSensor("f4:5e:00:00:00:00", -10)});
    // Without draining, the check below would pass merely because the list had not been handled
    // yet.
    test::drainEvents();
    EXPECT_TRUE(bloc->is<ScanLoading>());

    publish({unknown, namedSensor("A", -70), namedSensor("B", -50)});
    ASSERT_TRUE(test::spinUntil([&] { return bloc->is<ScanDevicesUpdated>(); }));
    EXPECT_EQ(shownKeys(), QStringList({"B", "A"}));

    publish({});
    test::drainEvents();
    EXPECT_EQ(shownKeys(), QStringList({"B", "A"}));

    bloc->add(ScanRefresh{});
    ASSERT_TRUE(test::spinUntil([&] { return bloc->is<ScanLoading>() && repository->starts == 2; }));
    // A refresh stops the running scan and clears the cache once before the new stream is used.
    EXPECT_EQ(repository->stops, 1);
    EXPECT_EQ(repository->clears, 1);
    // after a refresh the order starts afresh
    publish({namedSensor("A", -70), namedSensor("B", -90)});
    ASSERT_TRUE(test::spinUntil([&] { return bloc->is<ScanDevicesUpdated>(); }));
    // Had the earlier order survived, B would still be in front; A comes first because both are
    // newcomers again and -70 is stronger than -90.
    EXPECT_EQ(shownKeys(), QStringList({"A", "B"}));
}

TEST_F(ScanBlocFixture, RequestsWithinTheIntervalRestartWhenItHasPassed)
{
    bloc->add(ScanRequest{});
    ASSERT_TRUE(test::spinUntil([&] { return repository->starts == 1; }));

    // Twenty of the 60 ms have passed, so the second request does not start a scan at once but
    // leaves a restart for the remaining 40.
    clock->advance(std::chrono::milliseconds(20));
    bloc->add(ScanRequest{});
    test::drainEvents();
    EXPECT_EQ(repository->starts, 1);

    // the restart timer fires after the remaining 40 ms; by then the interval has passed
    clock->advance(std::chrono::milliseconds(40));
    // The clock now stands at the full 60 ms, but the timer still needs real time to fire, hence
    // the spin with a generous limit.
    ASSERT_TRUE(test::spinUntil([&] { return repository->starts == 2; }, std::chrono::seconds(5)));
    EXPECT_TRUE(bloc->is<ScanLoading>());
}

TEST_F(ScanBlocFixture, RefreshCancelsAPendingRestart)
{
    bloc->add(ScanRequest{});
    ASSERT_TRUE(test::spinUntil([&] { return repository->starts == 1; }));
    // The clock has not moved since the first request, so this one only leaves a pending restart.
    // The refresh right after it starts the second scan itself.
    bloc->add(ScanRequest{});
    bloc->add(ScanRefresh{});
    ASSERT_TRUE(test::spinUntil([&] { return repository->starts == 2; }));
    // Moves past the interval so that a timer left running would really start a third scan; with
    // the clock standing still the interval could hide it.
    clock->advance(std::chrono::seconds(1));
    // the restart under test is the bloc's own timer (due 60 ms after the request): only real time
    // passing shows that the refresh stopped it
    test::spinFor(std::chrono::milliseconds(120));
    EXPECT_EQ(repository->starts, 2);
}

TEST_F(ScanBlocFixture, ListsOfAnOlderGenerationAreDropped)
{
    repository->holdStart = true;
    bloc->add(ScanRequest{});
    ASSERT_TRUE(test::spinUntil([&] { return repository->starts == 1; }));
    bloc->add(ScanRefresh{});
    // Both starts are now under way: stream 0 belongs to the held first start and stream 1 to the
    // refresh, whose start did not wait because the hold applies once.
    ASSERT_TRUE(test::spinUntil([&] { return repository->starts == 2; }));
    // the first start returns late, after the refresh's own start
    repository->releaser.setSingleShot(true);
    repository->releaser.start(0);
    test::drainEvents();

    publish({namedSensor("OLD", -10)}, 0);
    test::drainEvents();
    // The old list was published into a stream that exists and has been returned, so only the
    // generation keeps it from being shown.
    EXPECT_TRUE(bloc->is<ScanLoading>());

    publish({namedSensor("NEW", -10)}, 1);
    ASSERT_TRUE(test::spinUntil([&] { return bloc->is<ScanDevicesUpdated>(); }));
    EXPECT_EQ(shownKeys(), QStringList({"NEW"}));

    // an event of an old generation that is already queued is ignored as well
    bloc->add(ScanResultsReceived{{namedSensor("LATE", 0)}, 0});
    test::drainEvents();
    EXPECT_EQ(shownKeys(), QStringList({"NEW"}));
}

TEST_F(ScanBlocFixture, StartFailureAndStreamErrorLeadToScanError)
{
    repository->failStart = true;
    bloc->add(ScanRequest{});
    ASSERT_TRUE(test::spinUntil([&] { return bloc->is<ScanError>(); }));

    repository->failStart = false;
    bloc->add(ScanRefresh{});
    // The failed start added no stream, so this also waits for one to exist before last() is used
    // below.
    ASSERT_TRUE(test::spinUntil([&] { return bloc->is<ScanLoading>() && !repository->streams.isEmpty(); }));
    repository->streams.last()->fail("radio gone");
    ASSERT_TRUE(test::spinUntil([&] { return bloc->is<ScanError>(); }));

    bloc->add(ScanStop{});
    // Stopping works from the error state too and replaces the error.
    ASSERT_TRUE(test::spinUntil([&] { return bloc->is<ScanStopped>(); }));
}

// The radio's scan fails while devices heard before are still listed: the error, with its reason,
// stays until the radio scans again (the lists that still come are not live), then the list is back.
TEST_F(ScanBlocFixture, ARadioFailureStaysUntilTheRadioScansAgain)
{
    bloc->add(ScanRequest{});
    ASSERT_TRUE(test::spinUntil([&] { return !repository->streams.isEmpty(); }));
    publish({namedSensor("A", -50)});
    ASSERT_TRUE(test::spinUntil([&] { return shownKeys() == QStringList({"A"}); }));

    repository->streams.last()->fail(QStringLiteral("Bluetooth refused to scan: Resource Not Ready"));
    ASSERT_TRUE(test::spinUntil([&] { return bloc->is<ScanError>(); }));
    EXPECT_EQ(
        std::get<ScanError>(bloc->state()).reason, QStringLiteral("Bluetooth refused to scan: Resource Not Ready"));
    // Sent through the same stream after it failed, so the error has to hold against lists that
    // still arrive.
    publish({namedSensor("A", -51)});
    test::drainEvents();
    EXPECT_TRUE(bloc->is<ScanError>()) << "a list of devices heard before the failure";

    repository->streams.last()->resume();
    // Resuming leads to loading, not straight back to the old list; the devices return with the
    // next list published.
    ASSERT_TRUE(test::spinUntil([&] { return bloc->is<ScanLoading>(); }));
    publish({namedSensor("A", -52)});
    EXPECT_TRUE(test::spinUntil([&] { return shownKeys() == QStringList({"A"}); }));
}

// Out of sight (another page over the list) the scan state machine takes no list, so neither the
// list nor its history moves. Back in sight, the devices the lists lack (the radio, held by a
// device's link meanwhile, heard nothing for longer than the scanner keeps a device) keep their
// places, readings and history until they are heard again, for at most keptAfterPause.
TEST_F(ScanBlocFixture, APauseKeepsTheListAndItsHistoryUntilTheDevicesAreHeardAgain)
{
    // Shares the manual clock with the bloc, so the history and the time limits advance together.
    DeviceHistory history(clock);
    const Subscription recording = bloc->listen([&](const ScanState& state) {
        if (const auto* updated = std::get_if<ScanDevicesUpdated>(&state)) {
            history.record(updated->devices);
        }
    });
    // each device heard now, its signal telling the rounds apart
    auto heard = [&](const QStringList& keys, int rssi) {
        QList<Device> devices;
        for (const QString& key : keys) {
            Device device = namedSensor(key, rssi);
            Metrics metrics = device.metrics();
            // namedSensor sets no time stamp, so the metrics are copied, stamped with the manual
            // time and put into a new device. That makes each round a new hearing.
            metrics.timeStampMicros = clock->nowMicros();
            devices << TelemetryDevice(device.key(), metrics);
        }
        return devices;
    };
    // Returns 0 for a device that is not listed or has no signal. The signals published here are
    // all negative, so 0 cannot be confused with one of them.
    auto signalOf = [&](const QString& key) -> std::int64_t {
        const auto* updated = std::get_if<ScanDevicesUpdated>(&bloc->state());
        for (const Device& device : updated ? updated->devices : QList<Device>()) {
            if (device.key().str == key)
                return device.metrics().sensorData.rssi.value_or(0);
        }
        return 0;
    };
    const QStringList all{"A", "B", "C"};
    bloc->add(ScanRequest{});
    ASSERT_TRUE(test::spinUntil([&] { return !repository->streams.isEmpty(); }));
    for (int round = 0; round < 2; ++round) {
        clock->advance(std::chrono::seconds(3));
        publish(heard(all, -50 - round));
        // Waiting in each round lets its list be shown and recorded before the next one arrives,
        // which gives two samples for each device, at -50 and -51.
        ASSERT_TRUE(test::spinUntil([&] { return signalOf("C") == -50 - round; }));
    }
    const QStringList order = shownKeys();
    ASSERT_EQ(order.size(), 3);

    bloc->add(ScanPause{});
    clock->advance(std::chrono::seconds(3));
    publish(heard({"C"}, -60));
    // Two lists arrive during the pause, one with a new reading for C and one empty; taking either
    // would change the signal or the list checked below.
    publish({});
    test::drainEvents();
    EXPECT_EQ(shownKeys(), order) << "nothing taken while paused";
    EXPECT_EQ(signalOf("C"), -51);
    for (const QString& key : all) {
        EXPECT_EQ(history.sampleCount(key), 2) << key.toStdString();
    }

    // A and B were last heard 103 seconds ago by the manual clock, counting the three seconds that
    // passed after the pause began.
    clock->advance(std::chrono::seconds(100));
    bloc->add(ScanResume{});
    publish(heard({"C"}, -61));
    ASSERT_TRUE(test::spinUntil([&] { return signalOf("C") == -61; }));
    EXPECT_EQ(shownKeys(), order) << "the devices not heard again keep their places";
    EXPECT_EQ(signalOf("A"), -51) << "with their last readings";
    // Keeping A in the list adds no sample to its history, while C, heard again, gets its third.
    EXPECT_EQ(history.sampleCount("A"), 2);
    EXPECT_EQ(history.sampleCount("C"), 3);

    // B heard again goes on as usual; A, not heard again in time, goes
    clock->advance(std::chrono::seconds(3));
    publish(heard({"B", "C"}, -62));
    ASSERT_TRUE(test::spinUntil([&] { return signalOf("B") == -62; }));
    EXPECT_EQ(shownKeys(), order);
    // With the three seconds before it, the time since the resume now exceeds keptAfterPause. A
    // has not been heard since then and has to go, while B and C are heard again.
    clock->advance(timings.keptAfterPause);
    publish(heard({"B", "C"}, -63));
    ASSERT_TRUE(test::spinUntil([&] { return signalOf("B") == -63; }));
    QStringList withoutA = order;
    withoutA.removeAll("A");
    EXPECT_EQ(shownKeys(), withoutA);
    // A's history goes with its place in the list. B keeps its two samples from before the pause
    // and adds those at -62 and -63, which makes four.
    EXPECT_EQ(history.sampleCount("A"), 0);
    EXPECT_EQ(history.sampleCount("B"), 4);
}
