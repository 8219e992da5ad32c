/*
 * Checks how scan snapshots become ordered device lists, first in the mixer alone and then through
 * the repository with a fake scanner. Scan results go in as whole snapshots, and the resulting
 * lists come out of a DeviceListStream, where a lambda records them for comparison. The shared
 * mapper gives hardware 1 a working definition and sends hardware 7 into an invalid pattern, which
 * is how a mapping failure is provoked. Each recorder is connected before the first snapshot, and
 * the checks run without spinning the event loop, so they rely on lists being delivered during the
 * publishing call.
 */
#include "app/features/device/data/repository/devices_repository.h"
#include "tests/devices/device_test_support.h"
#include "tests/devices/fake_device_scanner.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace korvane;
using korvane::test::makerPayload;
using korvane::test::scanResult;
using korvane::test::deviceKeys;

namespace {

std::shared_ptr<const DeviceMapper> testMapper()
{
    // Hardware 1 matches the first definition, so the search ends before the broken pattern.
    // Hardware 7 passes the first definition and reaches "([", which fails the mapping even though
    // 7 is in that definition's hwList.
    return std::make_shared<const DeviceMapper>(hwDefenitionsFromString(R"([
        {"type": "sensor", "deviceName": "S", "hwList": [1]},
        {"type": "sensor", "deviceName": "Broken", "macPattern": "([", "hwList": [7]}
    ])"));
}

// Signal, payload and default time stamp are the same for each id, so two calls with one id give
// equal results and the published lists can differ only through the ids and their order.
BleScanResult result(const QString& id) { return scanResult(id, -50, {{0xFFFF, makerPayload(1)}}); }

// Feeds snapshots (lists of ids, "" for an empty snapshot) and records what the mixer publishes.
QList<QStringList> publishedFor(const QList<QStringList>& snapshots)
{
    DevicesMixer mixer(testMapper());
    QList<QStringList> published;
    const auto stream = mixer.devicesStream();
    QObject::connect(stream.get(), &DeviceListStream::devicesChanged, stream.get(),
        [&](const QList<Device>& devices) { published << deviceKeys(devices); });
    for (const QStringList& snapshot : snapshots) {
        QList<BleScanResult> results;
        for (const QString& id : snapshot)
            results << result(id);
        // An empty inner list still makes a call, with no results, which is how the empty-snapshot
        // cases reach the mixer.
        mixer.putAllResults(results);
    }
    return published;
}

} // namespace

// A device holds its place only while it stays in the snapshots. In the returning case A is
// missing from the second snapshot, so it loses first place and comes back behind B, giving B, A.
TEST(DevicesMixer, KeepsFirstSeenOrderAcrossSnapshots)
{
    struct Case {
        const char* name;
        QList<QStringList> snapshots;
        QList<QStringList> published;
    } cases[] = {
        {"newcomer appended", {{"A", "B"}, {"B", "C", "A"}}, {{"A", "B"}, {"A", "B", "C"}}},
        {"returning device appended", {{"A", "B"}, {"B"}, {"A", "B"}}, {{"A", "B"}, {"B"}, {"B", "A"}}},
        {"empty snapshots publish once", {{"A"}, {}, {}, {"B"}}, {{"A"}, {}, {"B"}}},
        {"empty before anything publishes nothing", {{}, {}}, {}},
        {"duplicate key keeps its first place", {{"A", "B", "A"}}, {{"A", "B"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(publishedFor(c.snapshots), c.published);
    }
}

TEST(DevicesMixer, MappingFailureLeavesOutOnlyThatDevice)
{
    DevicesMixer mixer(testMapper());
    QList<QList<Device>> published;
    const auto stream = mixer.devicesStream();
    QObject::connect(stream.get(), &DeviceListStream::devicesChanged, stream.get(),
        [&](const QList<Device>& devices) { published << devices; });

    // B carries hardware 7, so its mapping fails while A and C on either side of it still go out
    // in one list.
    mixer.putAllResults({result("A"), scanResult("B", -50, {{0xFFFF, makerPayload(7)}}), result("C")});
    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(deviceKeys(published[0]), QStringList({"A", "C"}));
    EXPECT_FALSE(mixer.findDevice(DeviceKey{"B"}));

    // a device whose mapping starts failing keeps its last good value while it is in the snapshot
    mixer.putAllResults({result("A"), result("C")});
    // A was mapped from hardware 1 in the snapshots before, so there is an earlier value to fall
    // back on; B above had none and was left out.
    mixer.putAllResults({scanResult("A", -50, {{0xFFFF, makerPayload(7)}}), result("C")});
    EXPECT_EQ(deviceKeys(published.last()), QStringList({"A", "C"}));
    EXPECT_EQ(mixer.findDevice(DeviceKey{"A"})->metrics().deviceName, "S");
}

// The scanner publishes its whole cache every 500 ms: a device not heard since the last snapshot
// comes with the very result it was made of, and keeps that device (no mapping, and later stages
// see the same copy); anything the mapper reads that differs makes the device afresh.
TEST(DevicesMixer, OnlyResultsHeardAgainAreMappedAfresh)
{
    const std::int64_t stamp = 1'700'000'000'000'000;
    const BleScanResult base = scanResult("A", -50, {{0xFFFF, makerPayload(1)}}, "TH", stamp);
    struct Case {
        const char* name;
        BleScanResult next;
        bool keepsDevice;
    };
    BleScanResult later = base;
    // One microsecond is the whole difference: a newer time stamp alone counts as being heard
    // again.
    later.timeStampMicros = stamp + 1;
    BleScanResult weaker = base;
    weaker.rssi = -51;
    BleScanResult renamed = base;
    renamed.peripheral.platformName = "TH-2";
    BleScanResult newPayload = base;
    // The maker entry stays and a second entry is added. Its two bytes are far short of a complete
    // 23-byte iBeacon frame, so the raw manufacturer data differs without another full frame being
    // there.
    newPayload.advertisement.manufacturerData.insert(0x004C, QByteArray::fromHex("0215"));
    const Case cases[] = {
        {"the same result", base, true},
        {"heard again with equal readings", later, false},
        {"another signal strength", weaker, false},
        {"another name", renamed, false},
        {"another payload", newPayload, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new mixer for each case keeps devices made in one case from being reused in the next.
        DevicesMixer mixer(testMapper());
        QList<QList<Device>> published;
        const auto stream = mixer.devicesStream();
        QObject::connect(stream.get(), &DeviceListStream::devicesChanged, stream.get(),
            [&](const QList<Device>& devices) { published << devices; });
        mixer.putAllResults({base, result("B")});
        mixer.putAllResults({c.next, result("B")});
        // Two lists are expected even when the second snapshot equals the first: an unchanged
        // snapshot that has devices is published again, unlike a repeated empty one.
        ASSERT_EQ(published.size(), 2);
        ASSERT_EQ(deviceKeys(published[1]), QStringList({"A", "B"}));
        // This tests whether both lists share one copy of the metrics, not whether the values are
        // equal. The two checks after it show that a device made afresh carries the new result's
        // time and signal.
        EXPECT_EQ(published[1][0].sharesMetricsWith(published[0][0]), c.keepsDevice);
        EXPECT_EQ(published[1][0].metrics().timeStampMicros, c.next.timeStampMicros);
        EXPECT_EQ(published[1][0].metrics().sensorData.rssi, c.next.rssi);
        EXPECT_TRUE(published[1][1].sharesMetricsWith(published[0][1])) << "B was not heard again";
    }
}

TEST(DevicesRepository, StreamsMixedDevicesAndForgetsThemOnStop)
{
    auto scanner = std::make_shared<test::FakeDeviceScanner>();
    auto repository = std::make_shared<DevicesRepository>(scanner, testMapper());

    // The start has to finish before anything is published, because the fake scanner creates its
    // stream in startScan.
    const auto stream = test::runTask(repository->startScan());
    QList<QStringList> published;
    bool closed = false;
    QObject::connect(stream.get(), &DeviceListStream::devicesChanged, stream.get(),
        [&](const QList<Device>& devices) { published << deviceKeys(devices); });
    QObject::connect(stream.get(), &DeviceListStream::closed, stream.get(), [&] { closed = true; });

    scanner->publish({result("A"), result("B")});
    scanner->publish({result("B")});
    EXPECT_EQ(published, QList<QStringList>({{"A", "B"}, {"B"}}));
    EXPECT_TRUE(repository->findDevice(DeviceKey{"B"}));
    EXPECT_EQ(deviceKeys(repository->lastDevices()), QStringList({"B"}));

    test::runTask(repository->stopScan());
    EXPECT_EQ(scanner->stops, 1);
    EXPECT_TRUE(closed);
    // B was found just before the stop, so this shows that stopping forgets the devices as well as
    // closing the stream.
    EXPECT_FALSE(repository->findDevice(DeviceKey{"B"}));

    // a second start gives a fresh stream; clearing the cache reaches the scanner
    const auto second = test::runTask(repository->startScan());
    EXPECT_NE(second, stream);
    repository->clearCache();
    EXPECT_EQ(scanner->cacheClears, 1);
    // The fake's clearCache only counts the call, so the closed stream is the repository's own
    // doing.
    EXPECT_TRUE(second->isClosed());
}
