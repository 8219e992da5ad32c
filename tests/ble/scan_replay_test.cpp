/*
 * Checks that scan results written as lines of JSON come back the same through the parser, through
 * the simulated radio and through the factory that picks a radio from command line arguments. A
 * result goes from scanRecordingLine() or a ScanRecorder into text, from there into a
 * ScanRecording that holds results and numbered problems, and then into playRecording(), which
 * lets the radio emit it as a scanResult signal while a scan runs. The tests drive the radio with
 * runTask() and spinUntil(), and collect what it emits in lists they compare afterwards.
 */
#include "app/features/device/data/hw_definitions/local_hw_definitions_data_source.h"
#include "app/features/device/data/mapper/device_mapper.h"
#include "platform/ble/ble_central_factory.h"
#include "platform/ble/scan_recording.h"
#include "platform/ble/simulated/simulated_ble_central.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace korvane;
using namespace korvane::test;
using namespace std::chrono_literals;

namespace {

// Leaves the reception time unset, because the radio that plays a result stamps it anew;
// expectSameResult() leaves the time out for the same reason.
BleScanResult scanResult(const QString& address, int rssi, const QString& name, BlePacketKind packet,
    QMap<std::uint16_t, QByteArray> data = {})
{
    BleScanResult result;
    result.peripheral.remoteId = address;
    result.peripheral.platformName = name;
    result.rssi = rssi;
    result.packet = packet;
    result.advertisement.manufacturerData = std::move(data);
    return result;
}

// Uses EXPECT rather than ASSERT, so one run reports each field that differs, with `what` telling
// which comparison failed.
void expectSameResult(const BleScanResult& actual, const BleScanResult& expected, const char* what)
{
    EXPECT_EQ(actual.peripheral.remoteId, expected.peripheral.remoteId) << what;
    EXPECT_EQ(actual.peripheral.platformName, expected.peripheral.platformName) << what;
    EXPECT_EQ(actual.rssi, expected.rssi) << what;
    EXPECT_EQ(actual.packet, expected.packet) << what;
    EXPECT_EQ(actual.advertisement.manufacturerData, expected.advertisement.manufacturerData) << what;
}

// The file is closed when `file` goes out of scope, so its content can be read as soon as this
// returns. A failed ASSERT leaves only this helper, not the calling test.
void writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

TEST(ScanRecording, WrittenLinesReadBackAndBadLinesAreReportedByTheirNumber)
{
    // Holds what a careless format would lose: an offset with a part below a millisecond, although
    // the lines give offsets in milliseconds, a name with non-Latin letters and quotes, and a
    // company entry whose data is empty but must still be there.
    const RecordedScanResult written{1'234'567,
        scanResult(QStringLiteral("D4:3A:2C:10:00:01"), -71, QStringLiteral("Котельная \"2\""),
            BlePacketKind::ScanResponse,
            {{0xFFFF, QByteArray::fromHex("000001090001518000")}, {0x004C, QByteArray::fromHex("0215aabb")},
                {0x0059, QByteArray()}})};
    const QByteArray line = scanRecordingLine(written);
    // One result is exactly one line; a second line break would shift the number of every problem
    // reported after it.
    EXPECT_TRUE(line.endsWith('\n'));
    EXPECT_EQ(line.count('\n'), 1);

    // The address is in lower case and both packet and manufacturer data are left out, to show
    // what the parser fills in.
    const QByteArray good = R"({"offsetMs":0,"address":"aa:bb:cc:dd:ee:ff","rssi":-90})";
    const QByteArray text = scanRecordingHeader(1'797'234'584'123'456) // 1
        + line // 2
        + "not json\n" // 3
        + R"({"offsetMs":-1,"address":"D4:3A:2C:10:00:01","rssi":-60})"
          "\n" // 4
        + R"({"offsetMs":5,"address":"D4:3A:2C:10:00","rssi":-60})"
          "\n" // 5
        + "\n" // 6: blank lines are no problem
        + R"({"offsetMs":5,"address":"D4:3A:2C:10:00:01","rssi":-60.5})"
          "\n" // 7
        + R"({"offsetMs":5,"address":"D4:3A:2C:10:00:01","rssi":-60,"manufacturerData":[{"company":76,"data":"abc"}]})"
          "\n" // 8
        + R"({"offsetMs":5,"address":"D4:3A:2C:10:00:01","rssi":-60,"manufacturerData":[{"company":70000,"data":""}]})"
          "\n" // 9
        + R"({"offsetMs":5,"address":"D4:3A:2C:10:00:01","rssi":-60,"packet":"beacon"})"
          "\n" // 10
        + R"({"format":"korvane-scan-recording","version":1})"
          "\n" // 11: a header only on the first line
        + R"([1,2])"
          "\n" // 12
        + R"({"offsetMs":5,"address":"D4:3A:2C:10:00:01"})"
          "\n" // 13: no signal
        + good; // 14, without a line end
    const ScanRecording recording = parseScanRecording(text);

    ASSERT_EQ(recording.results.size(), 2);
    EXPECT_EQ(recording.results[0].offsetMicros, written.offsetMicros);
    expectSameResult(recording.results[0].result, written.result, "written line");
    // The parser turns the address into upper case, so it compares equal to addresses from other
    // sources. A missing packet kind becomes Unknown, and missing manufacturer data an empty map.
    EXPECT_EQ(recording.results[1].result.peripheral.remoteId, QStringLiteral("AA:BB:CC:DD:EE:FF"));
    EXPECT_EQ(recording.results[1].result.packet, BlePacketKind::Unknown);
    EXPECT_TRUE(recording.results[1].result.advertisement.manufacturerData.isEmpty());

    QList<int> lines;
    for (const ScanRecordingProblem& problem : recording.problems) {
        lines << problem.line;
        EXPECT_FALSE(problem.message.isEmpty()) << problem.line;
    }
    EXPECT_EQ(lines, (QList<int>{3, 4, 5, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_TRUE(recording.problems[0].message.contains(QStringLiteral("JSON")));
    EXPECT_TRUE(recording.problems[2].message.contains(QStringLiteral("address")));
    EXPECT_TRUE(recording.problems.last().message.contains(QStringLiteral("rssi")));

    // a recording of an unknown version says so on its first line and still plays the rest
    const ScanRecording newer = parseScanRecording(R"({"format":"korvane-scan-recording","version":9})"
                                                   "\n"
        + good);
    ASSERT_EQ(newer.problems.size(), 1);
    EXPECT_EQ(newer.problems[0].line, 1);
    EXPECT_TRUE(newer.problems[0].message.contains(QStringLiteral("version 9")));
    EXPECT_EQ(newer.results.size(), 1);
}

// What a live scan of the demo radio records, played back through the simulated radio, decodes to
// the same devices, in the same order, as the live scan did.
TEST(ScanReplay, RecordedDemoScanReplaysToTheSameDecodedDevices)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("site.jsonl"));
    SimulatedScenario demo = SimulatedScenario::fromFile(QString::fromLatin1(kBuiltInDemoScenario));
    demo.timeScale = 0.02; // a second of the demo in 20 ms: the devices that come and go do so too
    QList<BleScanResult> live;
    {
        auto radio = std::make_shared<SimulatedBleCentral>(demo);
        // The recorder is attached before the scan starts, so it sees the same results as the list
        // `live` and the two counts can be compared. Both recorder and radio are gone before the
        // file is read back.
        ScanRecorder recorder(radio, path);
        QObject::connect(radio.get(), &BleCentral::scanResult, [&](const BleScanResult& result) { live << result; });
        runTask(radio->startScan());
        // 300 is a lower bound: more results may arrive before the scan has stopped, which is why
        // later checks use live.size().
        ASSERT_TRUE(spinUntil([&] { return live.size() >= 300; }, 20s));
        runTask(radio->stopScan());
        EXPECT_EQ(recorder.count(), live.size());
        EXPECT_TRUE(recorder.error().isEmpty()) << recorder.error().toStdString();
    }
    const ScanRecording recording = readScanRecording(path);
    EXPECT_TRUE(recording.problems.isEmpty());
    ASSERT_EQ(recording.results.size(), live.size());

    // The scenario is empty, so whatever this radio emits comes from the recording. It plays at
    // double speed, which must change neither the order nor the content.
    SimulatedBleCentral replay(SimulatedScenario{});
    replay.playRecording(recording.results, 2.0);
    QList<BleScanResult> replayed;
    QObject::connect(&replay, &BleCentral::scanResult, [&](const BleScanResult& result) { replayed << result; });
    runTask(replay.startScan());
    ASSERT_TRUE(spinUntil([&] { return replayed.size() == live.size(); }, 20s))
        << replayed.size() << " of " << live.size();

    const DeviceMapper mapper(runTask(LocalHWDefenitionsDataSource().load()));
    QSet<QString> kinds;
    // Results are matched by index, so a swapped pair fails here even if the same set of devices
    // was decoded.
    for (qsizetype i = 0; i < live.size(); ++i) {
        expectSameResult(replayed[i], live[i], "raw result");
        const Device expected = mapper.toEntity(live[i]);
        const Device actual = mapper.toEntity(replayed[i]);
        ASSERT_EQ(actual, expected) << i << ": " << actual.toString().toStdString();
        // Sensor data and name are compared on their own, so the test does not depend on what the
        // equality of Device covers.
        EXPECT_EQ(actual.metrics().sensorData, expected.metrics().sensorData) << expected.toString().toStdString();
        EXPECT_EQ(actual.metrics().deviceName, expected.metrics().deviceName) << expected.toString().toStdString();
        kinds << expected.kindTag();
    }
    EXPECT_EQ(kinds.size(), 3) << "sensors, hosts and unknown devices were recorded";
}

// A recording is a source of scan results with the rules of any other: nothing arrives while no
// scan runs (and what was due then is lost, as on air), reception times are the radio's own, a
// name once received is kept, and a device only in the recording cannot be connected.
TEST(ScanReplay, KeepsTheRadioRules)
{
    const QString address = QStringLiteral("D4:3A:2C:10:00:01");
    // Time moves only with advance(), so the test decides exactly which results are due.
    const auto clock = std::make_shared<ManualClock>();
    SimulatedBleCentral radio(SimulatedScenario{}, clock);
    // The offsets, in microseconds, are out of order on purpose: the entry at 0 comes second and
    // must be played first. Only that entry has a name.
    radio.playRecording({
        {100'000, scanResult(address, -60, {}, BlePacketKind::Advertisement)},
        {0, scanResult(address, -61, QStringLiteral("TH-1"), BlePacketKind::ScanResponse)},
        {200'000, scanResult(address, -62, {}, BlePacketKind::Advertisement)},
        {300'000, scanResult(address, -63, {}, BlePacketKind::Advertisement)},
    });
    EXPECT_EQ(radio.recordingLength(), 300ms);
    QList<BleScanResult> results;
    QObject::connect(&radio, &BleCentral::scanResult, [&](const BleScanResult& result) { results << result; });
    // Gives a result sent by mistake the chance to arrive before the list is checked.
    drainEvents();
    EXPECT_TRUE(results.isEmpty()) << "no scan, nothing received";
    EXPECT_FALSE(radio.hasHeard(address));

    runTask(radio.startScan());
    // The entry at offset 0 is due at once, without moving the clock; the one at 100 ms needs the
    // advance below.
    ASSERT_TRUE(spinUntil([&] { return results.size() == 1; }));
    clock->advance(100ms);
    ASSERT_TRUE(spinUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(results[0].rssi, -61) << "played in the order of the offsets";
    EXPECT_EQ(results[1].peripheral.platformName, QStringLiteral("TH-1")) << "the name is kept";
    EXPECT_EQ(results[1].timeStampMicros, clock->nowMicros());
    EXPECT_TRUE(radio.hasHeard(address));

    runTask(radio.stopScan());
    // The clock is now 250 ms into the recording, so the entry at 200 ms falls due with no scan
    // running and only the one at 300 ms is left. Waiting for that count before scanning again
    // keeps the lost entry from still being pending when the new scan starts.
    clock->advance(150ms);
    ASSERT_TRUE(spinUntil([&] { return radio.recordingLeft() == 1; }));
    runTask(radio.startScan());
    // At 350 ms the last entry is due.
    clock->advance(100ms);
    ASSERT_TRUE(spinUntil([&] { return radio.recordingLeft() == 0; }));
    drainEvents();
    ASSERT_EQ(results.size(), 3) << "the result due while no scan ran is lost";
    EXPECT_EQ(results[2].rssi, -63);

    // The address has been heard, yet the connect is refused, and the message must give the
    // recording as the reason.
    try {
        runTask(radio.connect(address, 2s));
        ADD_FAILURE() << "a recorded device was connected";
    } catch (const BleError& error) {
        EXPECT_TRUE(error.description().contains(QStringLiteral("recording"))) << error.what();
    }
}

TEST(BleCentralFactory, ReplaysARecordingReportingItsBadLines)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("site.jsonl"));
    // The second of three lines is cut off in the middle of its JSON; the results around it must
    // still be played.
    writeFile(path,
        scanRecordingLine({0, scanResult(QStringLiteral("D4:3A:2C:10:00:01"), -60, {}, BlePacketKind::Advertisement)})
            + "{\"offsetMs\":\n"
            + scanRecordingLine(
                {8'000'000, scanResult(QStringLiteral("D4:3A:2C:10:00:02"), -70, {}, BlePacketKind::Advertisement)}));
    QStringList reports;
    const auto report = [&](const QString& text) { reports << text; };

    const auto central
        = createBleCentral({QStringLiteral("--replay"), path, QStringLiteral("--speed"), QStringLiteral("4")}, report);
    auto* replay = dynamic_cast<SimulatedBleCentral*>(central.get());
    ASSERT_NE(replay, nullptr);
    EXPECT_TRUE(replay->peripherals().isEmpty()) << "the recording alone";
    // The last result is at 8 s, and at speed 4 that takes 2 s.
    EXPECT_EQ(replay->recordingLength(), 2s);
    EXPECT_EQ(replay->recordingLeft(), 2);
    // The expected message is taken from the parser itself, given the same broken text, so only
    // the path and line number in front of it are fixed here.
    EXPECT_EQ(reports,
        QStringList{path + QStringLiteral(" line 2: ") + parseScanRecording("{\"offsetMs\":").problems[0].message});

    const auto withDemo = createBleCentral({QStringLiteral("--demo"), QStringLiteral("--replay"), path}, report);
    EXPECT_FALSE(static_cast<SimulatedBleCentral*>(withDemo.get())->peripherals().isEmpty()) << "beside the demo";

    // In turn: a speed without a recording, a speed of zero, a speed that is no number, an option
    // without its path, and a path to no file.
    for (const QStringList& wrong : {QStringList{QStringLiteral("--speed"), QStringLiteral("2")},
             QStringList{QStringLiteral("--replay"), path, QStringLiteral("--speed"), QStringLiteral("0")},
             QStringList{QStringLiteral("--replay"), path, QStringLiteral("--speed"), QStringLiteral("fast")},
             QStringList{QStringLiteral("--replay")},
             QStringList{QStringLiteral("--replay"), folder.filePath(QStringLiteral("absent.jsonl"))}}) {
        EXPECT_THROW(createBleCentral(wrong, report), std::runtime_error) << wrong.join(u' ').toStdString();
    }

    // the radio's own check of whether it can be used follows its adapter
    SimulatedBleCentral off(SimulatedScenario::fromJson(R"({"adapterPoweredOn": false})"));
    // An empty optional means that the radio can be used; otherwise the value carries the cause.
    const std::optional<BleUnusable> unusable = runTask(off.checkUsable());
    ASSERT_TRUE(unusable.has_value());
    EXPECT_EQ(unusable->cause, BleUnusableCause::AdapterOff);
    EXPECT_EQ(runTask(replay->checkUsable()), std::nullopt);
    const QStringList simulated{QStringLiteral("--replay"), path};
    EXPECT_EQ(runTask(checkRadioBeforeMaking(simulated)), std::nullopt) << "only the radio itself can tell";
}
