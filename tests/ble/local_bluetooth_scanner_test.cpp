#include "app/constants/white_list_rules.h"
#include "app/features/device/data/scanner/local_bluetooth_scanner.h"
#include "platform/ble/simulated/simulated_ble_central.h"
#include "tests/ble/fake_ble_central.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

using namespace korvane;
using namespace korvane::test;
using namespace std::chrono_literals;

namespace {

const QString kSensor = QStringLiteral("D4:3A:2C:10:00:01");
const QByteArray kFrameA = QByteArray::fromHex("4b5601010e");
const QByteArray kFrameB = QByteArray::fromHex("4b5601010f");
const QByteArray kBeacon = QByteArray::fromHex("0215aa");

struct ScannerFixture : ::testing::Test {
    std::shared_ptr<FakeBleCentral> central = std::make_shared<FakeBleCentral>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // snapshots every 5 ms keep the suite fast; the age limit is the production one on a manual clock
    LocalBluetoothScanner scanner{central, clock, LocalBluetoothScannerTiming{5ms, 90'000'000us}};
    QList<QList<BleScanResult>> snapshots;
    std::shared_ptr<ScanSnapshotStream> stream;

    void start()
    {
        stream = scanner.startScan();
        QObject::connect(stream.get(), &ScanSnapshotStream::snapshot, stream.get(),
            [this](const QList<BleScanResult>& list) { snapshots.append(list); });
    }
    // waits for the next snapshot and gives it
    QList<BleScanResult> nextSnapshot()
    {
        const auto before = snapshots.size();
        EXPECT_TRUE(spinUntil([&] { return snapshots.size() > before; }, 2s));
        return snapshots.isEmpty() ? QList<BleScanResult>{} : snapshots.last();
    }
    static QStringList ids(const QList<BleScanResult>& list)
    {
        QStringList result;
        for (const auto& entry : list)
            result.append(entry.peripheral.remoteId);
        return result;
    }
};

} // namespace

TEST_F(ScannerFixture, ConstructionTurnsOnRadioDebugLogging) { EXPECT_TRUE(central->debugLogging); }

// Each case feeds packets of one device and checks the manufacturer data of the cached result.
TEST_F(ScannerFixture, MergesManufacturerDataAcrossPackets)
{
    struct Case {
        const char* name;
        QList<QMap<std::uint16_t, QByteArray>> packets;
        QMap<std::uint16_t, QByteArray> expected;
    };
    const QList<Case> cases{
        {"scan response without data gets the advertised frame", {{{0xFFFF, kFrameA}}, {}}, {{0xFFFF, kFrameA}}},
        {"alternating companies carry both", {{{0xFFFF, kFrameA}}, {{0x004C, kBeacon}}},
            {{0xFFFF, kFrameA}, {0x004C, kBeacon}}},
        {"alternating again keeps the newest of each", {{{0xFFFF, kFrameA}}, {{0x004C, kBeacon}}, {{0xFFFF, kFrameB}}},
            {{0xFFFF, kFrameB}, {0x004C, kBeacon}}},
        {"this packet's payload wins", {{{0xFFFF, kFrameA}, {0x004C, kBeacon}}, {{0xFFFF, kFrameB}}},
            {{0xFFFF, kFrameB}, {0x004C, kBeacon}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scanner.clearCache();
        for (const auto& packet : c.packets) {
            scanner.ingestAdvertisement(scanResult(kSensor, packet), clock->nowMicros());
        }
        const auto cached = scanner.findScanResult(kSensor);
        ASSERT_TRUE(cached.has_value());
        EXPECT_EQ(cached->advertisement.manufacturerData, c.expected);
    }
}

TEST_F(ScannerFixture, AdmitsByWhiteListOrEarlierManufacturerData)
{
    struct Case {
        const char* name;
        BleScanResult result;
        bool admitted;
    };
    const QList<Case> cases{
        {"host by exact name without data",
            scanResult(QStringLiteral("E0:00:00:00:00:01"), {}, QStringLiteral("KORVANE HOST")), true},
        {"name differing in case", scanResult(QStringLiteral("E0:00:00:00:00:02"), {}, QStringLiteral("Korvane Host")),
            false},
        {"nameless without data", scanResult(QStringLiteral("E0:00:00:00:00:03"), {}), false},
        {"maker company", scanResult(QStringLiteral("E0:00:00:00:00:04"), {{0xFFFF, kFrameA}}), true},
        // any manufacturer data makes a device known; screening by hardware happens later
        {"other company only", scanResult(QStringLiteral("E0:00:00:00:00:05"), {{0x0006, kBeacon}}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scanner.ingestAdvertisement(c.result, clock->nowMicros());
        EXPECT_EQ(scanner.findScanResult(c.result.peripheral.remoteId).has_value(), c.admitted);
    }
    // a nameless packet without data of a device that sent data before is kept as well
    scanner.ingestAdvertisement(scanResult(QStringLiteral("E0:00:00:00:00:05"), {}, {}, -80), clock->nowMicros());
    EXPECT_EQ(scanner.findScanResult(QStringLiteral("E0:00:00:00:00:05"))->rssi, -80);
}

TEST_F(ScannerFixture, AgeLimitKeepsExactlyNinetySeconds)
{
    start();
    const std::int64_t heard = clock->nowMicros();
    central->advertise(scanResult(kSensor, {{0xFFFF, kFrameA}}));
    central->advertise(scanResult(QStringLiteral("D4:3A:2C:10:00:02"), {{0xFFFF, kFrameB}}));
    clock->set(heard + 1);
    central->advertise(scanResult(QStringLiteral("D4:3A:2C:10:00:02"), {{0xFFFF, kFrameB}}));

    clock->set(heard + 90'000'000);
    EXPECT_EQ(ids(nextSnapshot()), (QStringList{kSensor, QStringLiteral("D4:3A:2C:10:00:02")}));
    clock->set(heard + 90'000'001);
    EXPECT_EQ(ids(nextSnapshot()), QStringList{QStringLiteral("D4:3A:2C:10:00:02")});
    EXPECT_FALSE(scanner.findScanResult(kSensor).has_value());
    // eviction keeps the merged data: the device is still known and its next packet merges
    central->advertise(scanResult(kSensor, {}));
    EXPECT_EQ(scanner.findScanResult(kSensor)->advertisement.manufacturerData.value(0xFFFF), kFrameA);
}

TEST_F(ScannerFixture, KeepsOrderOfFirstAdmission)
{
    start();
    for (const char* id : {"00:00:00:00:00:03", "00:00:00:00:00:01", "00:00:00:00:00:02", "00:00:00:00:00:03"}) {
        central->advertise(scanResult(QString::fromLatin1(id), {{0xFFFF, kFrameA}}));
    }
    EXPECT_EQ(ids(nextSnapshot()),
        (QStringList{QStringLiteral("00:00:00:00:00:03"), QStringLiteral("00:00:00:00:00:01"),
            QStringLiteral("00:00:00:00:00:02")}));
}

TEST_F(ScannerFixture, RestartAfterStopRepublishesCachedDevicesAtOnce)
{
    start();
    central->advertise(scanResult(kSensor, {{0xFFFF, kFrameA}}));
    ASSERT_EQ(ids(nextSnapshot()), QStringList{kSensor});
    runTask(scanner.stopScanning());
    EXPECT_TRUE(stream->isClosed());
    EXPECT_FALSE(central->isScanning());

    // results arriving while stopped are ignored
    central->advertise(scanResult(QStringLiteral("D4:3A:2C:10:00:09"), {{0xFFFF, kFrameA}}));
    EXPECT_FALSE(scanner.findScanResult(QStringLiteral("D4:3A:2C:10:00:09")).has_value());

    clock->advance(60s);
    snapshots.clear();
    start();
    EXPECT_TRUE(central->isScanning());
    ASSERT_TRUE(spinUntil([&] { return !snapshots.isEmpty(); }, 2s));
    EXPECT_TRUE(snapshots.first().size() >= 1);
    EXPECT_TRUE(ids(snapshots.first()).contains(kSensor));
}

TEST_F(ScannerFixture, PauseAndResumeAreNoOpsOutsideTheirState)
{
    // pause while the radio does not scan: the radio is not touched
    runTask(scanner.pauseRadio());
    EXPECT_EQ(central->stopCount, 0);
    // resume while idle: nothing starts
    runTask(scanner.resumeScanning());
    EXPECT_EQ(central->startCount, 0);

    start();
    runTask(scanner.stopScanning());
    const int starts = central->startCount;
    runTask(scanner.resumeScanning());
    EXPECT_EQ(central->startCount, starts);
    EXPECT_FALSE(central->isScanning());
}

TEST_F(ScannerFixture, SnapshotsContinueWhileRadioPausedAndAgeOut)
{
    start();
    central->advertise(scanResult(kSensor, {{0xFFFF, kFrameA}}));
    runTask(scanner.pauseRadio());
    EXPECT_FALSE(central->isScanning());
    EXPECT_TRUE(scanner.isScanning());
    EXPECT_EQ(ids(nextSnapshot()), QStringList{kSensor});
    clock->advance(91s);
    EXPECT_TRUE(nextSnapshot().isEmpty());
    EXPECT_TRUE(nextSnapshot().isEmpty());

    runTask(scanner.resumeScanning());
    EXPECT_TRUE(central->isScanning());
    central->advertise(scanResult(kSensor, {}));
    EXPECT_EQ(ids(nextSnapshot()), QStringList{kSensor});
}

TEST_F(ScannerFixture, RadioFailuresDoNotEndScanning)
{
    central->failStart = true;
    start(); // the failed start does not reach the caller
    EXPECT_TRUE(scanner.isScanning());
    EXPECT_NO_THROW(runTask(scanner.resumeScanning())); // printed, completes normally
    EXPECT_GE(central->startCount, 2);

    central->failStart = false;
    runTask(scanner.resumeScanning());
    EXPECT_TRUE(central->isScanning());
    central->advertise(scanResult(kSensor, {{0xFFFF, kFrameA}}));
    EXPECT_EQ(ids(nextSnapshot()), QStringList{kSensor});
}

// The radio failed to start and waits to restart (it does not count as scanning): pausing it for a
// connect stops it all the same, so the restart cannot come in the middle of the connect.
TEST_F(ScannerFixture, PausingStopsARadioThatWaitsToRestart)
{
    central->failStart = true;
    start();
    ASSERT_FALSE(central->isScanning());
    runTask(scanner.pauseRadio());
    EXPECT_EQ(central->stopCount, 1);
}

TEST_F(ScannerFixture, ClearCacheForgetsDevicesAndMergedData)
{
    start();
    central->advertise(scanResult(kSensor, {{0xFFFF, kFrameA}}));
    scanner.clearCache();
    EXPECT_FALSE(scanner.findScanResult(kSensor).has_value());
    central->advertise(scanResult(kSensor, {}));
    EXPECT_FALSE(scanner.findScanResult(kSensor).has_value());
    EXPECT_TRUE(nextSnapshot().isEmpty());
}

// The radio keeps its latest result for late listeners; a scan that starts again must not take it
// in as news. After a refresh the cache holds nothing until the radio reports something new, and
// after a stop a device that has left ages out from when it was last heard.
TEST_F(ScannerFixture, RestartedScanDoesNotTakeInTheResultHeardBeforeIt)
{
    struct Case {
        const char* name;
        bool refresh; // the cache is emptied between stop and start, as a pull-to-refresh does
    };
    for (const Case c : {Case{"refresh", true}, Case{"stop and start", false}}) {
        SCOPED_TRACE(c.name);
        start();
        central->advertise(scanResult(kSensor, {{0xFFFF, kFrameA}}));
        ASSERT_EQ(ids(nextSnapshot()), QStringList{kSensor});
        runTask(scanner.stopScanning());
        if (c.refresh)
            scanner.clearCache();
        clock->advance(60s);
        snapshots.clear();
        start();
        if (c.refresh) {
            EXPECT_TRUE(nextSnapshot().isEmpty());
            EXPECT_TRUE(nextSnapshot().isEmpty()) << "nothing until the radio reports something new";
            const QString other = QStringLiteral("D4:3A:2C:10:00:02");
            central->advertise(scanResult(other, {{0xFFFF, kFrameB}}));
            EXPECT_EQ(ids(nextSnapshot()), QStringList{other});
        } else {
            EXPECT_EQ(ids(nextSnapshot()), QStringList{kSensor}) << "heard 60 s ago";
            clock->advance(31s);
            EXPECT_TRUE(nextSnapshot().isEmpty()) << "heard 91 s ago: gone";
        }
        runTask(scanner.stopScanning());
        scanner.clearCache();
    }
}

// The raw view shows each kind of packet as it was received, not the merged picture.
TEST_F(ScannerFixture, KeepsTheLastPacketOfEachKindAsReceived)
{
    auto packet = [](const QMap<std::uint16_t, QByteArray>& data, BlePacketKind kind) {
        BleScanResult result = scanResult(kSensor, data);
        result.packet = kind;
        return result;
    };
    EXPECT_FALSE(scanner.findRawAdvertisement(kSensor).has_value()) << "not cached";
    scanner.ingestAdvertisement(packet({{0xFFFF, kFrameA}}, BlePacketKind::Advertisement), clock->nowMicros());
    scanner.ingestAdvertisement(packet({}, BlePacketKind::ScanResponse), clock->nowMicros());
    scanner.ingestAdvertisement(packet({{0x004C, kBeacon}}, BlePacketKind::Advertisement), clock->nowMicros());

    const auto raw = scanner.findRawAdvertisement(kSensor);
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(raw->advertisement, (QMap<std::uint16_t, QByteArray>{{0x004C, kBeacon}})) << "the last one, unmerged";
    EXPECT_EQ(raw->scanResponse, (QMap<std::uint16_t, QByteArray>{})) << "received, without manufacturer data";
    EXPECT_FALSE(raw->unspecified.has_value());
    EXPECT_EQ(scanner.findScanResult(kSensor)->advertisement.manufacturerData,
        (QMap<std::uint16_t, QByteArray>{{0xFFFF, kFrameA}, {0x004C, kBeacon}}))
        << "the merged picture is unchanged";

    // a radio that does not tell the packets apart
    scanner.ingestAdvertisement(packet({{0xFFFF, kFrameB}}, BlePacketKind::Unknown), clock->nowMicros());
    EXPECT_EQ(scanner.findRawAdvertisement(kSensor)->unspecified, (QMap<std::uint16_t, QByteArray>{{0xFFFF, kFrameB}}));
    scanner.clearCache();
    EXPECT_FALSE(scanner.findRawAdvertisement(kSensor).has_value());
}

// A stack that reports a device again only when its data or its signal strength changed, until the
// scan is started anew (Qt on Windows), as the demo radio models it. The scanner starts the scan
// anew now and then: a device that keeps sending the same advertisement stays listed, one that left
// still leaves. Without the new starts (a period longer than the test) the steady device would
// leave too: the model is silent indeed.
TEST(ScannerOnASilentStack, KeepsASteadyDeviceAndLetsALeftOneGo)
{
    const QString steady = QStringLiteral("D4:3A:2C:10:00:01");
    const QString leaving = QStringLiteral("D4:3A:2C:10:00:02");
    // the same frame every time (no growing lifetime, no drift); one scenario second is 10 ms
    const QByteArray scenario = QStringLiteral(R"({"timeScale": 0.01, "silentOnUnchangedAdvertisements": true,
        "devices": [
          {"id": "%1", "rssi": -60, "packets": [{"type": "advertisement", "manufacturerData": [
             {"company": 65535, "hex": "0000000109000151801e0c8a6ce407012c11c60866000190"}]}]},
          {"id": "%2", "rssi": -70, "vanishAtMs": 50000, "packets": [{"type": "advertisement", "manufacturerData": [
             {"company": 65535, "hex": "0000000109000151801e0c8a6ce407012c11c60866000191"}]}]}]})")
                                    .arg(steady, leaving)
                                    .toUtf8();
    struct Case {
        std::chrono::milliseconds rescanPeriod;
        bool steadyStays;
    };
    for (const Case& c : {Case{100ms, true}, Case{60s, false}}) {
        SCOPED_TRACE(c.rescanPeriod.count());
        auto radio = std::make_shared<SimulatedBleCentral>(SimulatedScenario::fromJson(scenario));
        ASSERT_FALSE(radio->reportsUnchangedAdvertisements());
        // ages on the wall clock: a device unheard for 2 s leaves
        LocalBluetoothScanner scanner(
            radio, systemClock(), LocalBluetoothScannerTiming{20ms, 2'000'000us, c.rescanPeriod});
        QList<QStringList> lists;
        const auto stream = scanner.startScan();
        QObject::connect(
            stream.get(), &ScanSnapshotStream::snapshot, stream.get(), [&](const QList<BleScanResult>& list) {
                QStringList shown;
                for (const auto& entry : list)
                    shown << entry.peripheral.remoteId;
                lists << shown;
            });
        ASSERT_TRUE(spinUntil(
            [&] { return !lists.isEmpty() && lists.last().contains(steady) && lists.last().contains(leaving); }, 10s));
        const auto firstBoth = lists.size() - 1;
        // the leaving device goes (it vanished at scenario second 50, then ages out)
        ASSERT_TRUE(spinUntil([&] { return !lists.last().contains(leaving); }, 30s));
        // and, for the steady one, twice as long as a device may stay unheard (the scanner's age
        // limit runs on the wall clock here, so this wait is the behaviour under test)
        QElapsedTimer since;
        since.start();
        spinUntil([&] { return since.elapsed() > 4000 || (!c.steadyStays && !lists.last().contains(steady)); }, 10s);
        bool alwaysListed = true;
        for (auto i = firstBoth; i < lists.size(); ++i)
            alwaysListed = alwaysListed && lists[i].contains(steady);
        EXPECT_EQ(alwaysListed, c.steadyStays);
        runTask(scanner.stopScanning());
    }
}
