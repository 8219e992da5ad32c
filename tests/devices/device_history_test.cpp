/*
 * Checks how DeviceHistory collects samples from successive device lists and how splitAtGaps cuts
 * a series for drawing. A ManualClock stands in for real time, so tests move it forward, call
 * record() with the devices of that moment and then read counts, series and revisions. The history
 * shares this clock and measures age against it even when no new list arrives. Series points have
 * seconds as x, zero or negative, and the reading as y.
 */
#include "app/features/device/domain/history/device_history.h"

#include <gtest/gtest.h>

#include <memory>

namespace korvane {
namespace {

    using namespace std::chrono_literals;

    // a sensor heard at `heardAt` (the scanner's time stamp) with this signal and temperature
    Device sensor(const QString& key, std::int64_t heardAt, int rssi, std::optional<double> temp = 21.5)
    {
        SensorData data;
        data.rssi = rssi;
        data.temp = temp;
        return TelemetryDevice(DeviceKey{key}, Metrics{data, QStringLiteral("Sensor"), heardAt});
    }

    // Shared setup: a history with a window of 10 minutes and a spacing of one second, on a clock
    // that moves only when a test advances it.
    class History : public ::testing::Test {
    protected:
        // one list a second for `seconds`, device A's signal counting down from -40
        void listEverySecond(int seconds, const QStringList& keys = {QStringLiteral("A")})
        {
            for (int i = 0; i < seconds; ++i) {
                // The clock moves before each list, so every list carries a new time stamp and
                // counts as a new advertisement.
                clock->advance(1s);
                QList<Device> list;
                for (const QString& key : keys) {
                    // The counter runs on across devices and calls, so the signal goes from -40
                    // down to -89 and then starts over.
                    list << sensor(key, clock->nowMicros(), -40 - (heard++ % 50));
                }
                history.record(list);
            }
        }

        std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
        // Declared after the clock because members are initialised in this order and the history
        // takes the clock.
        DeviceHistory history{clock, DeviceHistoryTiming{10min, 1s}};
        int heard = 0;
    };

    TEST_F(History, KeepsTheWindowAndNeverMoreThanTheCap)
    {
        struct Case {
            const char* name;
            DeviceHistoryTiming timing;
            int seconds;
            int expected;
        };
        // one new advertisement a second
        const Case cases[] = {
            {"a minute, all kept", {10min, 1s}, 60, 60},
            {"older than the window dropped", {2min, 1s}, 200, 121},
            {"the cap where the window would keep more", {1h, 1s}, 400, DeviceHistory::kMaxSamples},
            {"closer than the spacing: merged into one sample", {10min, 5s}, 60, 12},
        };
        for (const Case& c : cases) {
            // A fresh clock and history for each case, so no samples carry over. The fixture's own
            // history keeps the earlier clock and takes no part.
            clock = std::make_shared<ManualClock>();
            DeviceHistory bounded(clock, c.timing);
            for (int i = 0; i < c.seconds; ++i) {
                clock->advance(1s);
                bounded.record({sensor(QStringLiteral("A"), clock->nowMicros(), -60 - i % 20)});
            }
            EXPECT_EQ(bounded.sampleCount(QStringLiteral("A")), c.expected) << c.name;
            const QList<QPointF> signal = bounded.series(QStringLiteral("A"), HistoryChannel::Signal);
            ASSERT_EQ(signal.size(), c.expected) << c.name;
            // After 60 advertisements the last signal is -60 - 59 % 20 = -79. It must stand at x =
            // 0 even when samples are merged, so a merged sample takes the value and time of the
            // newest one.
            EXPECT_EQ(signal.last(), QPointF(0, -60 - (c.seconds - 1) % 20)) << c.name << ": the newest value is last";
            // The window counts microseconds and x is in seconds: 10 minutes is 600000000 / 1e6 =
            // 600, so no point may lie left of -600.
            EXPECT_GE(signal.first().x(), -double(c.timing.window.count()) / 1e6) << c.name;
        }
    }

    TEST_F(History, SilentDeviceAgesOutOfItsWindowWithoutNewLists)
    {
        listEverySecond(30);
        EXPECT_EQ(history.sampleCount(QStringLiteral("A")), 30);
        // The newest sample is now exactly 10 minutes old and still counts; the one before it is a
        // second too old. One more second empties the history, though record() was not called
        // again.
        clock->advance(10min);
        EXPECT_EQ(history.sampleCount(QStringLiteral("A")), 1) << "only the newest is within 10 min";
        EXPECT_EQ(history.series(QStringLiteral("A"), HistoryChannel::Temperature).size(), 1);
        clock->advance(1s);
        EXPECT_EQ(history.sampleCount(QStringLiteral("A")), 0);
        EXPECT_TRUE(history.series(QStringLiteral("A"), HistoryChannel::Signal).isEmpty());
    }

    TEST_F(History, SameAdvertisementAgainAddsNothing)
    {
        // Built once, so its time stamp stays the same while the clock moves on.
        const Device once = sensor(QStringLiteral("A"), clock->nowMicros(), -50);
        history.record({once});
        const std::uint64_t revision = history.revision(QStringLiteral("A"));
        for (int i = 0; i < 5; ++i) {
            clock->advance(1s);
            history.record({once}); // the scanner publishes its cache again, nothing new heard
        }
        EXPECT_EQ(history.sampleCount(QStringLiteral("A")), 1);
        EXPECT_EQ(history.revision(QStringLiteral("A")), revision) << "no redraw for an unchanged device";
    }

    TEST_F(History, DroppedWithTheDevice)
    {
        listEverySecond(20, {QStringLiteral("A"), QStringLiteral("B")});
        ASSERT_EQ(history.deviceCount(), 2);
        clock->advance(1s);
        // Device A is missing from this list and is forgotten at once, although its samples are
        // well within the window. Its revision falls back to 0, the value for an unknown key.
        history.record({sensor(QStringLiteral("B"), clock->nowMicros(), -70)});
        EXPECT_EQ(history.deviceCount(), 1);
        EXPECT_EQ(history.sampleCount(QStringLiteral("A")), 0);
        EXPECT_TRUE(history.series(QStringLiteral("A"), HistoryChannel::Signal).isEmpty());
        EXPECT_EQ(history.revision(QStringLiteral("A")), 0u);
        EXPECT_EQ(history.sampleCount(QStringLiteral("B")), 21);

        // back again: a fresh history, not the old one
        clock->advance(1s);
        history.record({sensor(QStringLiteral("A"), clock->nowMicros(), -45)});
        EXPECT_EQ(history.sampleCount(QStringLiteral("A")), 1);
        history.record({});
        EXPECT_EQ(history.deviceCount(), 0) << "an empty list forgets everything";
    }

    TEST_F(History, AbsentReadingsLeaveGapsInTheirChannelOnly)
    {
        // The time stamps 1, 2 and 3 are microseconds and only need to differ. The points land at
        // -4 and 0 because a sample is placed by the clock at the time of record(), which moves 2
        // s between lists.
        history.record({sensor(QStringLiteral("A"), 1, -50, 20.0)});
        clock->advance(2s);
        history.record({sensor(QStringLiteral("A"), 2, -51, std::nullopt)});
        clock->advance(2s);
        history.record({sensor(QStringLiteral("A"), 3, -52, 22.0)});
        EXPECT_EQ(history.series(QStringLiteral("A"), HistoryChannel::Signal).size(), 3);
        // The middle sample has no temperature and is left out of this series, not drawn as zero;
        // the signal series keeps all three.
        EXPECT_EQ(history.series(QStringLiteral("A"), HistoryChannel::Temperature),
            (QList<QPointF>{QPointF(-4, 20.0), QPointF(0, 22.0)}));
        EXPECT_TRUE(history.series(QStringLiteral("A"), HistoryChannel::Humidity).isEmpty());
        EXPECT_EQ(historyChannelFromName(QStringLiteral("rssi")), HistoryChannel::Signal);
        EXPECT_EQ(historyChannelFromName(QStringLiteral("nope")), std::nullopt);
    }

    // Runs between gaps, for series given by the steps between their samples (in seconds).
    TEST(HistoryGaps, BreakTheSeriesWhereNothingWasHeard)
    {
        struct Case {
            const char* name;
            QList<double> steps;
            QList<int> runSizes;
        };
        const QList<double> steady(10, 2.0);
        // A step is a gap when it exceeds both a fixed minimum and three usual steps. For 2 s
        // steps 8 s passes three steps but not the minimum, and for 60 s steps 150 s stays below
        // 180. The usual step must not be the mean: for 2, 2, 12, 2 that is 4.5 s, and a limit of
        // 13.5 s would miss the gap.
        const Case cases[] = {
            {"one sample", {}, {1}},
            {"steady every 2 s", steady, {11}},
            {"a few advertisements missed: under the minimum", steady + QList<double>{8} + steady, {22}},
            {"a minute unheard among 2 s steps", steady + QList<double>{60} + steady, {11, 11}},
            {"12 s among 2 s steps: past the minimum and three usual steps", {2, 2, 12, 2}, {3, 2}},
            {"a slow device, every minute", QList<double>(5, 60.0), {6}},
            {"a slow device missing one: under three usual steps", {60, 60, 150, 60}, {5}},
            {"two gaps around a lone sample", {2, 2, 2, 40, 50, 2, 2}, {4, 1, 3}},
        };
        for (const Case& c : cases) {
            QList<QPointF> points{QPointF(0, 0)};
            for (double step : c.steps) {
                // The running number as y makes every point distinct, so the comparison of the
                // joined runs notices a lost, repeated or swapped sample.
                points << QPointF(points.last().x() + step, double(points.size()));
            }
            const QList<QList<QPointF>> runs = splitAtGaps(points);
            QList<int> sizes;
            QList<QPointF> joined;
            for (const QList<QPointF>& run : runs) {
                sizes << int(run.size());
                joined += run;
            }
            EXPECT_EQ(sizes, c.runSizes) << c.name;
            EXPECT_EQ(joined, points) << c.name << ": every sample once, in order";
        }
        // No samples give no run at all, unlike one sample, which gives a run of one.
        EXPECT_TRUE(splitAtGaps({}).isEmpty());
    }

} // namespace
} // namespace korvane
