/*
 * Tests the simulated radio from the bytes it advertises to the connections it serves. JSON text
 * becomes a SimulatedScenario, a SimulatedBleCentral runs it, and the tests call that radio
 * through the BleCentral interface, waiting with runTask() for answers and with spinUntil() for
 * signals. Tests that connect mostly build their radio with oneDevice() and must call hear()
 * first, since an address not yet heard or linked is refused. Failures come back as text from
 * errorOf(), and SignalLog keeps what was emitted. Scaled scenario time keeps delays short, and a
 * manual clock is used where the exact moment matters.
 */
#include "base/async/timeout.h"
#include "platform/ble/ble_central_factory.h"
#include "platform/ble/heard_device.h"
#include "platform/ble/qt/qt_ble_central.h"
#include "platform/ble/simulated/korvane_frame_encoder.h"
#include "platform/ble/simulated/profiles/host_gateway_profile.h"
#include "platform/ble/simulated/simulated_ble_central.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::test;
using namespace std::chrono_literals;

namespace {

// Both UUIDs are written out again in the JSON of oneDevice() and must stay the same there; the
// address is inserted from kDevice.
const BleUuid kRadioTestService = BleUuid::parse(QStringLiteral("f7a700a3-450e-4a12-9f95-3c2567b8fbd7"));
const BleUuid kCharacteristic = BleUuid::parse(QStringLiteral("ce4cb010-96bc-40e9-9050-7db7f17cd7dd"));
const QString kDevice = QStringLiteral("D4:3A:2C:10:00:01");

// A scenario with one device; `faults` is the JSON of its faults object. Durations run 100 times faster.
SimulatedScenario oneDevice(const QString& faults = QStringLiteral("{}"), const QString& extra = {})
{
    // `extra` is pasted between two members of the device object, so text passed in it must end
    // with a comma. The device sends an advertisement with a frame and a scan response with its
    // name. Service 180a is not primary and is meant to be found only as a service included by the
    // first one. With the time scale of 0.01, the advertising interval of 100 ms lasts 1 ms.
    const QString json = QStringLiteral(R"({"timeScale": 0.01, "devices": [{"id": "%1", "name": "TH-1",
        "advertisingIntervalMs": 100, "rssi": -60, "rssiDrift": 5, %3
        "packets": [{"manufacturerData": [{"company": 65535, "korvane": {"hw": 1, "sw": 14, "temp": 21.5}}]},
                    {"type": "scanResponse", "name": true}],
        "services": [{"uuid": "f7a700a3-450e-4a12-9f95-3c2567b8fbd7", "characteristics": [
            {"uuid": "ce4cb010-96bc-40e9-9050-7db7f17cd7dd", "properties": ["read", "write", "notify"], "valueHex": "0102"}],
            "includedServices": ["180a"]},
            {"uuid": "180a", "primary": false, "characteristics": [{"uuid": "2a29", "properties": ["read"], "value": "KORVANE"}]}],
        "faults": %2}]})")
                             .arg(kDevice, faults, extra);
    // Goes through the same parser as scenario files, so a mistake in `faults` or `extra` throws
    // here instead of being ignored.
    return SimulatedScenario::fromJson(json.toUtf8());
}

// Echoes every write back as a notification.
class EchoProfile : public SimulatedProfile {
public:
    void install(SimulatedPeripheral& device) override
    {
        SimulatedCharacteristic echo;
        echo.uuid = BleUuid::fromShort(0xEC00);
        echo.properties.canWrite = echo.properties.canNotify = true;
        // The handler is stored in the device it refers to, so it holds a QPointer, which does not
        // own the device and becomes null when the device is deleted.
        QPointer<SimulatedPeripheral> guard(&device);
        echo.onWrite = [guard](const QByteArray& value, bool) {
            // Throwing from the handler is how a profile rejects a write; the text given here is
            // what the writing caller gets as its error.
            if (value == "bad")
                throw SimulatedGattError(att::kUnlikelyError, QStringLiteral("refused"));
            // The service comes first, then the characteristic. Whether the value reaches the
            // central depends on the subscription, not on this call.
            guard->notify(BleUuid::fromShort(0xEC01), BleUuid::fromShort(0xEC00), value);
        };
        device.addCharacteristic(BleUuid::fromShort(0xEC01), std::move(echo));
    }
};

// Records the arguments of every emission of a signal.
template <typename... Args> struct SignalLog {
    // Arguments are stored as decayed values, so they can be read after the emission whose
    // references they came from. The handler writes through `this`, so a copy of a log would not
    // receive further calls.
    template <typename Sender, typename Signal> SignalLog(Sender* sender, Signal signal)
    {
        QObject::connect(
            sender, signal, sender, [this](Args... args) { calls.append(std::tuple<std::decay_t<Args>...>(args...)); });
    }
    qsizetype size() const { return calls.size(); }
    bool isEmpty() const { return calls.isEmpty(); }
    // One tuple for each emission, in order; tests pick an argument by its position with std::get.
    QList<std::tuple<std::decay_t<Args>...>> calls;
};
using StateLog = SignalLog<const QString&, BleConnectionState>;
using ValueLog = SignalLog<const QString&, const BleUuid&, const BleUuid&, const QByteArray&>;

// Scans until the radio has heard the device, as a connect needs (BlueZ refuses unheard addresses).
void hear(SimulatedBleCentral& radio, const QString& id = kDevice)
{
    // scanUntilHeard() starts the scan and stops it again, so the radio is not scanning when this
    // returns. A failed ASSERT ends only this helper; the test goes on and its connect then fails.
    ASSERT_TRUE(runTask(scanUntilHeard(radio, id, 2s, *systemClock()))) << id.toStdString();
}

// Runs the task to its end and turns the outcome into something EXPECT_EQ can compare: nullopt for
// success, the description of a BleError, or the fixed word "timeout". A result value is dropped,
// and exceptions of other types pass through and fail the test.
template <typename T> std::optional<QString> errorOf(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
        return std::nullopt;
    } catch (const BleError& error) {
        return error.description();
    } catch (const BleTimeoutError& error) {
        return QStringLiteral("timeout");
    }
}

} // namespace

TEST(KorvaneFrameEncoder, PlacesReadingsWhereTheFrameLayoutSays)
{
    KorvaneFrame frame;
    frame.hw = 5;
    frame.sw = 21;
    frame.lifetimeSeconds = 86'400;
    frame.power = 3.6;
    frame.status = 0x0C;
    frame.accelerationX = 0.0;
    frame.accelerationY = -1.28;
    frame.accelerationZ = 1.27;
    frame.hall = 200;
    frame.lux = 0x1234;
    frame.humidity = 45.5;
    frame.temp = -2.0;
    frame.co2 = 400;
    // Numbers are stored with the highest byte first. Power is in tenths (3.6 gives 36, 0x24),
    // humidity and temperature in hundredths (45.5 gives 4550, 0x11c6, and -2.0 gives -200,
    // 0xff38). Acceleration is in hundredths shifted by 128, so -1.28, 0 and 1.27 become 00, 80
    // and ff.
    EXPECT_EQ(encodeKorvaneFrame(frame).toHex(),
        QByteArray("4b5601"
                   "05"
                   "15"
                   "00015180"
                   "24"
                   "0c"
                   "80"
                   "00"
                   "ff"
                   "c8"
                   "1234"
                   "11c6"
                   "ff38"
                   "000190"));
    frame.temp = 400.0; // beyond the field: clamped, never wrapped
    // Bytes 19 and 20 hold the temperature. 400.0 would be 40000 in hundredths, above the 32767
    // that a signed 16-bit field can hold.
    EXPECT_EQ(encodeKorvaneFrame(frame).mid(19, 2).toHex(), QByteArray("7fff"));

    const QByteArray beacon = encodeIBeaconFrame(QByteArray(16, '\x0a'), 32768, 2, -59);
    EXPECT_EQ(beacon.size(), kIBeaconFrameLength);
    // The 16 bytes of the UUID end just before byte 18. What follows is 32768 as 8000, 2 as 0002
    // and -59 as the signed byte c5.
    EXPECT_EQ(beacon.mid(18).toHex(), QByteArray("80000002c5"));
}

// A scenario may hold any finite number as a reading: beyond what a field holds it is saturated
// into the frame (never converted out of range, which is undefined and wrapped to the other end),
// and a reading that is not a number (a wave over an infinite span) gives 0.
TEST(SimulatedRadio, ReadingsBeyondTheirFieldsAreSaturatedIntoTheFrame)
{
    // The span of the lux wave, 1e308 minus -1e308, overflows a double to infinity, which makes
    // the reading not a number. The other readings are finite but far too large or too small.
    SimulatedBleCentral radio(SimulatedScenario::fromJson(R"({"devices": [{"id": "D4:3A:2C:10:00:01",
        "packets": [{"manufacturerData": [{"korvane": {"hw": 1e10, "sw": -1e10, "lifetime": 1e300, "status": 1e300,
            "hall": 1e300, "lux": {"min": -1e308, "max": 1e308, "periodS": 1}, "co2": 1e19}}]}]}]})"));
    // Asks the device for a round directly, so neither a scan nor a timer is involved.
    const QList<BleScanResult> round = radio.peripheral(kDevice)->advertisingRound(0, 0);
    ASSERT_EQ(round.size(), 1);
    const QByteArray frame = round.first().advertisement.manufacturerData.value(kKorvaneCompanyId);
    ASSERT_EQ(frame.size(), kKorvaneFrameLength);
    // Each end of a range is covered: hw is too large and gives ff, sw is too small and gives 00.
    EXPECT_EQ(frame.mid(3, 2).toHex(), QByteArray("ff00")) << "hw, sw";
    // The lifetime stops at the largest signed 32-bit number, not at ffffffff, although the field
    // has four bytes.
    EXPECT_EQ(frame.mid(5, 4).toHex(), QByteArray("7fffffff")) << "lifetime";
    EXPECT_EQ(frame.mid(10, 1).toHex(), QByteArray("ff")) << "status";
    EXPECT_EQ(frame.mid(14, 3).toHex(), QByteArray("ff0000")) << "hall, lux";
    EXPECT_EQ(frame.mid(21, 3).toHex(), QByteArray("ffffff")) << "co2";
}

// A host gateway option beyond any integer is refused like any other number out of its range.
TEST(SimulatedHostGatewayOptions, NumbersBeyondAnIntegerAreRefusedWithTheDefault)
{
    struct Case {
        const char* name;
        QJsonObject options;
        QByteArray settings;
        QList<qint64> baudRates;
    };
    const QList<qint64> defaults = SimulatedHostGateway::kDefaultBaudRates;
    // The record starts with the baud rate, lowest byte first, and ends with the slave id: 1200 is
    // 0x04b0, stored as b0040000, and the 7 comes last. Refused values leave the defaults, 115200
    // as 00c20100 and slave 1. One bad entry discards a whole list of rates, so the 9600 beside
    // 1e300 is not kept.
    const QList<Case> cases{
        {"rates in range", {{"baudRate", 1200}, {"slaveId", 7}, {"baudRates", QJsonArray{1200, 4800}}},
            QByteArray::fromHex("b00400000107"), {1200, 4800}},
        {"rate beyond an integer", {{"baudRate", 1e300}}, QByteArray::fromHex("00c201000101"), defaults},
        {"rate below an integer", {{"baudRate", -1e300}, {"slaveId", 1e19}}, QByteArray::fromHex("00c201000101"),
            defaults},
        {"not whole", {{"baudRate", 9600.5}, {"mode", 0.5}}, QByteArray::fromHex("00c201000101"), defaults},
        {"list with a rate beyond an integer", {{"baudRates", QJsonArray{9600, 1e300}}},
            QByteArray::fromHex("00c201000101"), defaults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SimulatedHostGateway gateway(c.options);
        // Compared as hex text, so that a failure prints readable bytes.
        EXPECT_EQ(gateway.settingsRecord.toHex(), c.settings.toHex());
        EXPECT_EQ(gateway.baudRates, c.baudRates);
    }
}

TEST(SimulatedScenario, RejectsBadFilesWithTheOffendingEntry)
{
    struct Case {
        const char* json;
        // A fragment that must occur in the error text, usually the path to the offending entry.
        const char* message;
    };
    // The misspelled keys are intended: an unknown key must be refused, since a fault that is
    // silently ignored would leave a test checking nothing. The lower case address is refused as
    // well, whereas the parser of scan recordings turns one into upper case. The company 70000
    // does not fit into 16 bits.
    const QList<Case> cases{
        {"[1]", "top level: must be an object"},
        {"{\"devices\": [{\"id\": \"d4:3a:2c:10:00:01\"}]}", "devices[0].id"},
        {"{\"devices\": [{\"id\": \"D4:3A:2C:10:00:01\"}, {\"id\": \"D4:3A:2C:10:00:01\"}]}", "is used twice"},
        {"{\"devices\": [{\"id\": \"D4:3A:2C:10:00:01\", \"packets\": [{\"manufacturerData\": [{\"company\": 70000, "
         "\"hex\": \"00\"}]}]}]}",
            "devices[0].packets[0].manufacturerData[0].company"},
        {"{\"devices\": [{\"id\": \"D4:3A:2C:10:00:01\", \"packets\": [{\"manufacturerData\": [{\"company\": 6, "
         "\"hex\": \"0g\"}]}]}]}",
            "hex"},
        {"{\"devices\": [{\"id\": \"D4:3A:2C:10:00:01\", \"faults\": {\"conectFailures\": 1}}]}",
            "unknown key \"conectFailures\""},
        {"{\"devices\": [{\"id\": \"D4:3A:2C:10:00:01\", \"packets\": [{\"manufacturerData\": [{\"korvane\": {\"tmp\": "
         "1}}]}]}]}",
            "unknown key \"tmp\""},
        {"{\"timeScale\": 0}", "timeScale"},
        {"{\"devices\": [", "offset"},
        {"{\"adapterScript\": [{\"atS\": 30}]}", "adapterScript[0]: needs"},
        {"{\"adapterScript\": [{\"atS\": -1, \"poweredOn\": false}]}", "adapterScript[0].atS"},
        {"{\"adapterScript\": [{\"atS\": 1, \"poweredOn\": \"no\"}]}", "adapterScript[0].poweredOn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Caught by hand instead of with EXPECT_THROW, because the text of the error is checked
        // too.
        try {
            SimulatedScenario::fromJson(QByteArray(c.json));
            ADD_FAILURE() << "accepted";
        } catch (const ScenarioError& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QString::fromLatin1(c.message))) << error.what();
        }
    }
}

TEST(SimulatedScenario, BuiltInDemoScenarioLoads)
{
    const SimulatedScenario scenario = SimulatedScenario::fromFile(QString::fromLatin1(kBuiltInDemoScenario));
    QStringList names;
    QSet<int> hardware;
    for (const auto& device : scenario.devices) {
        names.append(device.name);
        // Only payloads of the Korvane kind are asked for their hardware number; raw hex payloads
        // would add a misleading 0 for the missing reading.
        for (const auto& packet : device.packets)
            for (const auto& payload : packet.manufacturerData)
                if (payload.kind == SimulatedPayload::Kind::Korvane)
                    hardware.insert(int(payload.readings.value(QStringLiteral("hw")).start));
    }
    // the host, the host whose field bus stalls and the phantom host
    EXPECT_EQ(names.count(QStringLiteral("KORVANE HOST")), 3);
    // Each of these must occur at least once; the demo may hold other hardware numbers without
    // failing the test.
    for (int hw : {1, 2, 3, 4, 5, 16, 32, 250})
        EXPECT_TRUE(hardware.contains(hw)) << hw;
}

TEST(BleCentralFactory, ChoosesTheRadioFromTheArguments)
{
    // The radio is a temporary that lives until the end of the statement, so the pointer from the
    // cast may be compared here but not kept.
    EXPECT_NE(dynamic_cast<SimulatedBleCentral*>(createBleCentral({QStringLiteral("--demo")}).get()), nullptr);
    EXPECT_NE(dynamic_cast<QtBleCentral*>(createBleCentral({}).get()), nullptr);
    // A file that cannot be loaded is a ScenarioError, while an option without its value is
    // reported as a std::runtime_error.
    EXPECT_THROW(createBleCentral({QStringLiteral("--scenario"), QStringLiteral("/nonexistent.json")}), ScenarioError);
    EXPECT_THROW(createBleCentral({QStringLiteral("--scenario")}), std::runtime_error);
    const auto fromFile = createBleCentral(
        {QStringLiteral("--scenario"), QStringLiteral(KORVANE_SOURCE_DIR "/assets/demo_scenario.json")});
    EXPECT_FALSE(static_cast<SimulatedBleCentral*>(fromFile.get())->peripherals().isEmpty());
}

TEST(SimulatedRadio, AdvertisesSplitPacketsWithDriftingSignalAndKnownName)
{
    SimulatedBleCentral radio(oneDevice());
    QList<BleScanResult> results;
    QObject::connect(&radio, &BleCentral::scanResult, [&](const BleScanResult& result) { results.append(result); });
    runTask(radio.startScan());
    // Each round yields two results, so 20 results are about ten rounds, enough for the signal to
    // drift.
    ASSERT_TRUE(spinUntil([&] { return results.size() >= 20; }, 5s));
    runTask(radio.stopScan());
    const auto count = results.size();
    drainEvents();
    EXPECT_EQ(results.size(), count) << "no results after stop";

    // Results come in pairs, the advertisement at an even index and its scan response after it.
    // The condition leaves out a last result without a partner. The limits follow from rssi -60
    // with a drift of 5.
    for (qsizetype i = 0; i + 1 < results.size(); i += 2) {
        EXPECT_EQ(results[i].advertisement.manufacturerData.value(0xFFFF).size(), kKorvaneFrameLength);
        EXPECT_TRUE(results[i + 1].advertisement.manufacturerData.isEmpty()) << "scan response";
        EXPECT_GE(results[i].rssi, -65);
        EXPECT_LE(results[i].rssi, -55);
    }
    // the name arrives with the first scan response and is kept for every later packet
    EXPECT_EQ(results.last().peripheral.platformName, QStringLiteral("TH-1"));
    EXPECT_EQ(radio.platformName(kDevice), QStringLiteral("TH-1"));
    EXPECT_EQ(radio.lastScanResult()->peripheral.remoteId, kDevice);
}

// Scenario time follows the radio's clock; a second device, always in range, shows that
// advertising rounds go on while the first is out of range.
TEST(SimulatedRadio, DevicesAppearAndVanish)
{
    const QString always = QStringLiteral("D4:3A:2C:10:00:02");
    const QString json = QStringLiteral(R"({"timeScale": 0.01, "devices": [
        {"id": "%1", "advertisingIntervalMs": 100, "appearAtMs": 3000, "vanishAtMs": 6000,
         "packets": [{"manufacturerData": [{"company": 65535, "korvane": {"hw": 1, "sw": 14, "temp": 21.5}}]}]},
        {"id": "%2", "advertisingIntervalMs": 100,
         "packets": [{"manufacturerData": [{"company": 65535, "korvane": {"hw": 1, "sw": 14, "temp": 20.0}}]}]}]})")
                             .arg(kDevice, always);
    // Scenario time is the time on this clock divided by the scale of 0.01, so advancing by 1 ms
    // moves the scenario by 100 ms.
    auto clock = std::make_shared<ManualClock>();
    SimulatedBleCentral radio(SimulatedScenario::fromJson(json.toUtf8()), clock);
    QHash<QString, int> heard;
    QObject::connect(
        &radio, &BleCentral::scanResult, [&](const BleScanResult& result) { ++heard[result.peripheral.remoteId]; });
    // rounds of the device always in range from now on
    const auto roundsGoOn = [&] {
        const int from = heard.value(always);
        return spinUntil([&] { return heard.value(always) >= from + 5; });
    };
    runTask(radio.startScan());

    clock->advance(15ms); // 1.5 s of scenario time: not yet in range
    ASSERT_TRUE(roundsGoOn());
    EXPECT_EQ(heard.value(kDevice), 0);

    clock->advance(20ms); // 3.5 s: in range
    ASSERT_TRUE(spinUntil([&] { return heard.value(kDevice) > 0; }));

    clock->advance(30ms); // 6.5 s: gone
    // Results sent before the device vanished may still be queued; they have to be delivered
    // before the count is taken as the baseline.
    drainEvents();
    const int atVanish = heard.value(kDevice);
    ASSERT_TRUE(roundsGoOn());
    EXPECT_EQ(heard.value(kDevice), atVanish);
    // 15, 20 and 30 ms make 65 ms, which is 6500 ms of scenario time; the tolerance allows for
    // rounding.
    EXPECT_NEAR(double(radio.elapsedScenarioMs()), 6500, 1);
}

TEST(SimulatedRadio, GattRoundTripWithProfileAndMtu)
{
    auto profiles = std::make_shared<SimulatedProfileRegistry>();
    profiles->add(QStringLiteral("echo"), [](const QJsonObject&) { return std::make_unique<EchoProfile>(); });
    // A profile name that nobody registered is included to show that it does not stop the radio
    // from being made or the other profile from being installed.
    SimulatedBleCentral radio(oneDevice(QStringLiteral("{}"),
                                  QStringLiteral("\"profiles\": [\"echo\", \"not-registered\"], \"maxMtu\": 185,")),
        systemClock(), profiles);
    StateLog states(&radio, &BleCentral::connectionStateChanged);
    SignalLog<const QString&, int> mtus(&radio, &BleCentral::mtuChanged);
    ValueLog values(&radio, &BleCentral::valueReceived);

    // Without a connection the answer is 23, the smallest MTU that Bluetooth LE allows.
    EXPECT_EQ(radio.mtu(kDevice), 23);
    hear(radio);
    runTask(radio.connect(kDevice, 2s));
    EXPECT_TRUE(radio.isConnected(kDevice));
    ASSERT_EQ(states.size(), 1);
    // The larger MTU is announced by a signal that may come after connect() has finished, so the
    // test waits for it.
    ASSERT_TRUE(spinUntil([&] { return mtus.size() == 1; }, 2s));
    EXPECT_EQ(radio.mtu(kDevice), 185);
    // A request above what the device supports is answered with the device's limit.
    EXPECT_EQ(runTask(radio.requestMtu(kDevice, 517)), 185);

    const auto services = runTask(radio.discoverServices(kDevice, false, 2s));
    ASSERT_EQ(services.size(), 2); // the static primary service and the profile's
    // Service 180a appears only here, inside the service that includes it, and not as a third
    // entry in the list.
    EXPECT_EQ(services[0].includedServices.size(), 1);
    EXPECT_EQ(services[0].includedServices[0].characteristics[0].uuid, BleUuid::fromShort(0x2a29));
    EXPECT_EQ(radio.services(kDevice).size(), 2);

    EXPECT_EQ(runTask(radio.read(kDevice, kRadioTestService, kCharacteristic, 2s)), QByteArray::fromHex("0102"));
    runTask(radio.write(kDevice, kRadioTestService, kCharacteristic, "abc", true, 2s));
    EXPECT_EQ(runTask(radio.read(kDevice, kRadioTestService, kCharacteristic, 2s)), QByteArray("abc"));

    const BleUuid echoService = BleUuid::fromShort(0xEC01), echo = BleUuid::fromShort(0xEC00);
    // The write succeeds but its echo must not arrive. If it did, the wait for exactly one value
    // below would fail or find "lost" instead of "ping".
    runTask(radio.write(kDevice, echoService, echo, "lost", true, 2s)); // notifications still off
    runTask(radio.setNotifications(kDevice, echoService, echo, true));
    runTask(radio.write(kDevice, echoService, echo, "ping", true, 2s));
    ASSERT_TRUE(spinUntil([&] { return values.size() == 1; }, 2s));
    EXPECT_EQ(std::get<3>(values.calls[0]), QByteArray("ping"));
    EXPECT_EQ(errorOf(radio.write(kDevice, echoService, echo, "bad", true, 2s)), QStringLiteral("refused"));
    // A write request spends three bytes of the MTU on its header, so 185 leaves room for 182
    // bytes and 183 is the first length that is too long.
    EXPECT_TRUE(
        errorOf(radio.write(kDevice, kRadioTestService, kCharacteristic, QByteArray(183, 'x'), true, 2s))->contains(u"MTU"));

    runTask(radio.disconnect(kDevice));
    EXPECT_FALSE(radio.isConnected(kDevice));
    // One change for the connect and one for the disconnect; the rejected and oversized writes
    // must not have touched the link.
    EXPECT_EQ(states.size(), 2);
    EXPECT_EQ(errorOf(radio.read(kDevice, kRadioTestService, kCharacteristic, 2s)), QStringLiteral("device is not connected"));
}

// A device server checks the client configuration value against what the characteristic
// declares; setNotifications() picks the mode as platform libraries do.
TEST(SimulatedRadio, SubscriptionsFollowTheCharacteristicsProperties)
{
    const BleUuid service = BleUuid::fromShort(0xA000);
    const BleUuid notifyOnly = BleUuid::fromShort(0xA001), indicateOnly = BleUuid::fromShort(0xA002),
                  both = BleUuid::fromShort(0xA003);
    // A local class cannot use the variables of the function around it, so the service comes in
    // through the constructor and the numbers of the characteristics are repeated below; they must
    // match the UUIDs above.
    class Subscribable : public SimulatedProfile {
    public:
        explicit Subscribable(BleUuid service)
            : m_service(service)
        {
        }
        void install(SimulatedPeripheral& device) override
        {
            for (const auto& [short16, notify, indicate] :
                {std::tuple{0xA001, true, false}, std::tuple{0xA002, false, true}, std::tuple{0xA003, true, true}}) {
                SimulatedCharacteristic characteristic;
                characteristic.uuid = BleUuid::fromShort(std::uint16_t(short16));
                characteristic.properties.canNotify = notify;
                characteristic.properties.canIndicate = indicate;
                device.addCharacteristic(m_service, std::move(characteristic));
            }
        }

    private:
        BleUuid m_service;
    };
    auto profiles = std::make_shared<SimulatedProfileRegistry>();
    profiles->add(QStringLiteral("subscribable"),
        [service](const QJsonObject&) { return std::make_unique<Subscribable>(service); });
    SimulatedBleCentral radio(
        oneDevice(QStringLiteral("{}"), QStringLiteral("\"profiles\": [\"subscribable\"],")), systemClock(), profiles);
    hear(radio);
    runTask(radio.connect(kDevice, 2s));
    runTask(radio.discoverServices(kDevice, false, 2s));

    struct Case {
        BleUuid characteristic;
        BleSubscription mode;
        bool accepted;
    };
    // The cases run in this order over one connection, so a subscription made by one is still
    // there for the next. The last one switches indicateOnly off again, which the check of
    // setNotifications() below starts from.
    const QList<Case> cases = {
        {notifyOnly, BleSubscription::Notify, true},
        {notifyOnly, BleSubscription::Indicate, false},
        {indicateOnly, BleSubscription::Notify, false},
        {indicateOnly, BleSubscription::Indicate, true},
        {both, BleSubscription::Notify, true},
        {both, BleSubscription::Indicate, true},
        {indicateOnly, BleSubscription::Off, true},
    };
    for (const Case& c : cases) {
        const auto error = errorOf(radio.setSubscription(kDevice, service, c.characteristic, c.mode));
        EXPECT_EQ(!error.has_value(), c.accepted)
            << c.characteristic.toString().toStdString() << " mode " << int(c.mode);
    }
    // Notify is chosen wherever it is declared, even beside Indicate; Indicate is used only where
    // it is the single choice.
    EXPECT_EQ(radio.subscriptionFor(kDevice, service, notifyOnly), BleSubscription::Notify);
    EXPECT_EQ(radio.subscriptionFor(kDevice, service, indicateOnly), BleSubscription::Indicate);
    EXPECT_EQ(radio.subscriptionFor(kDevice, service, both), BleSubscription::Notify);
    EXPECT_EQ(errorOf(radio.setNotifications(kDevice, service, indicateOnly, true)), std::nullopt);
    // isNotifying() is also true for a subscription to indications.
    EXPECT_TRUE(radio.peripheral(kDevice)->isNotifying(service, indicateOnly));
}

// Each case scripts one fault and checks what the caller sees.
TEST(SimulatedRadio, ScriptedFaults)
{
    // Every case gets a radio of its own with the device already heard, so a count of faults used
    // up in one case does not affect another.
    struct Case {
        const char* name;
        const char* faults;
        std::function<void(SimulatedBleCentral&)> check;
    };
    // These limits are real time, not scaled, and are kept short because some cases have to run
    // into them.
    auto connect = [](SimulatedBleCentral& radio) { return errorOf(radio.connect(kDevice, 300ms)); };
    auto write = [](SimulatedBleCentral& radio) {
        return errorOf(radio.write(kDevice, kRadioTestService, kCharacteristic, "v", true, 200ms));
    };
    const QList<Case> cases{
        {"connect fails twice, then succeeds", R"({"connectFailures": 2})",
            [&](SimulatedBleCentral& radio) {
                EXPECT_EQ(connect(radio), QStringLiteral("connection failed to be established"));
                EXPECT_EQ(connect(radio), QStringLiteral("connection failed to be established"));
                EXPECT_EQ(connect(radio), std::nullopt);
                EXPECT_TRUE(radio.isConnected(kDevice));
            }},
        {"connect reports success without a link", R"({"connectsWithoutLink": 1})",
            [&](SimulatedBleCentral& radio) {
                // The call itself gives no sign of trouble, so a caller has to look at the link;
                // the first operation after it fails.
                EXPECT_EQ(connect(radio), std::nullopt);
                EXPECT_FALSE(radio.isConnected(kDevice));
                EXPECT_EQ(
                    errorOf(radio.discoverServices(kDevice, false, 300ms)), QStringLiteral("device is not connected"));
            }},
        {"silent connect runs into the caller's limit", R"({"silentConnects": 1})",
            [&](SimulatedBleCentral& radio) {
                EXPECT_EQ(connect(radio), QStringLiteral("timeout"));
                EXPECT_FALSE(radio.isConnected(kDevice));
            }},
        {"link already up", R"({"linkAlreadyUp": true})",
            [&](SimulatedBleCentral& radio) {
                EXPECT_TRUE(radio.isConnected(kDevice));
                EXPECT_EQ(connect(radio), std::nullopt);
            }},
        {"slow answers pass a generous limit and miss a short one", R"({"responseDelayMs": 5000})",
            [&](SimulatedBleCentral& radio) {
                ASSERT_EQ(connect(radio), std::nullopt);
                // The delay of 5000 ms is scaled to 50 ms, which lies between the two limits.
                EXPECT_EQ(errorOf(radio.read(kDevice, kRadioTestService, kCharacteristic, 10ms)), QStringLiteral("timeout"));
                EXPECT_EQ(errorOf(radio.read(kDevice, kRadioTestService, kCharacteristic, 2s)), std::nullopt);
            }},
        {"silent writes and reads", R"({"silentWrites": true, "silentReads": true})",
            [&](SimulatedBleCentral& radio) {
                ASSERT_EQ(connect(radio), std::nullopt);
                EXPECT_EQ(write(radio), QStringLiteral("timeout"));
                EXPECT_EQ(errorOf(radio.read(kDevice, kRadioTestService, kCharacteristic, 100ms)), QStringLiteral("timeout"));
            }},
        {"write errors", R"({"writeErrors": 1})",
            [&](SimulatedBleCentral& radio) {
                ASSERT_EQ(connect(radio), std::nullopt);
                EXPECT_EQ(write(radio), QStringLiteral("the device rejected the write"));
                EXPECT_EQ(write(radio), std::nullopt);
            }},
        {"link drops after a time", R"({"dropLinkAfterMs": 1000})",
            [&](SimulatedBleCentral& radio) {
                // The log is made before the connect, so the two changes are the link coming up
                // and its drop, 10 ms of real time later.
                StateLog states(&radio, &BleCentral::connectionStateChanged);
                ASSERT_EQ(connect(radio), std::nullopt);
                ASSERT_TRUE(spinUntil([&] { return !radio.isConnected(kDevice); }, 2s));
                EXPECT_EQ(states.size(), 2);
            }},
        {"link drops after a write", R"({"dropLinkAfterWrites": 1})",
            [&](SimulatedBleCentral& radio) {
                ASSERT_EQ(connect(radio), std::nullopt);
                // The write is still answered as a success; the link is already down when the
                // caller continues.
                EXPECT_EQ(write(radio), std::nullopt);
                EXPECT_FALSE(radio.isConnected(kDevice));
            }},
        {"silent notifications", R"({"silentNotifications": true})",
            [&](SimulatedBleCentral& radio) {
                ValueLog values(&radio, &BleCentral::valueReceived);
                ASSERT_EQ(connect(radio), std::nullopt);
                runTask(radio.setNotifications(kDevice, kRadioTestService, kCharacteristic, true));
                radio.peripheral(kDevice)->notify(kRadioTestService, kCharacteristic, "x");
                // a notification would arrive before the answer to a read sent after it
                EXPECT_EQ(errorOf(radio.read(kDevice, kRadioTestService, kCharacteristic, 2s)), std::nullopt);
                drainEvents();
                EXPECT_TRUE(values.isEmpty());
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so that the radio ends with its case.
        SimulatedBleCentral radio(oneDevice(QString::fromLatin1(c.faults)));
        hear(radio);
        c.check(radio);
    }
}

// A silent device keeps its callers waiting only while there is something to wait on: a dropped
// link or a closed radio ends the wait at once instead of at the caller's limit, and a disconnect
// under way when the radio is closed ends without touching it.
TEST(SimulatedRadio, SilentOperationsEndWithTheLinkOrTheRadio)
{
    // Held by pointer so that the radio can be destroyed while operations on it are still under
    // way.
    auto radio = std::make_unique<SimulatedBleCentral>(oneDevice(QStringLiteral(R"({"silentReads": true})")));
    hear(*radio);
    runTask(radio->connect(kDevice, 2s));
    // A QCoro task starts running when it is called, so the read is already waiting when the link
    // goes down. Its limit is 10 s, so getting "the link dropped" instead of "timeout" shows what
    // ended it.
    auto cutOff = radio->read(kDevice, kRadioTestService, kCharacteristic, 10s);
    runTask(radio->disconnect(kDevice));
    EXPECT_EQ(errorOf(std::move(cutOff)), QStringLiteral("the link dropped"));

    runTask(radio->connect(kDevice, 2s));
    auto read = radio->read(kDevice, kRadioTestService, kCharacteristic, 10s);
    auto disconnect = radio->disconnect(kDevice);
    // Both tasks outlive the radio here, and their results are collected only afterwards. The read
    // reports the closing as an error, while the disconnect has nothing left to do and succeeds.
    radio.reset();
    EXPECT_EQ(errorOf(std::move(read)), QStringLiteral("the radio was closed"));
    EXPECT_EQ(errorOf(std::move(disconnect)), std::nullopt);
}

TEST(SimulatedRadio, AdapterOffIsAScanErrorNotACrash)
{
    SimulatedBleCentral radio(oneDevice());
    SignalLog<const QString&> errors(&radio, &BleCentral::scanError);
    runTask(radio.startScan());
    // Switching the adapter off ends the running scan and reports it once. Starting a scan after
    // that both throws and emits the signal, which makes the second error.
    radio.setAdapterPoweredOn(false);
    EXPECT_FALSE(radio.isScanning());
    EXPECT_EQ(errors.size(), 1);
    EXPECT_THROW(runTask(radio.startScan()), BleError);
    EXPECT_EQ(errors.size(), 2);
    EXPECT_THROW(runTask(radio.connect(kDevice, 1s)), BleError);
}

// As BlueZ: a connect goes only to a device the stack holds, one heard while scanning since the
// radio was made (or one already linked); every other address is refused at once.
TEST(SimulatedRadio, ConnectsOnlyToDevicesItHasHeard)
{
    const QString notFound = QStringLiteral("Remote device cannot be found");
    SimulatedBleCentral radio(oneDevice());
    EXPECT_EQ(errorOf(radio.connect(kDevice, 2s)), notFound) << "in range but never heard";
    // The same text as for a device that exists but was not heard, so a caller cannot tell the two
    // apart.
    EXPECT_EQ(errorOf(radio.connect(QStringLiteral("D4:3A:2C:10:00:99"), 2s)), notFound) << "no such device";
    EXPECT_FALSE(radio.hasHeard(kDevice));

    hear(radio);
    EXPECT_FALSE(radio.isScanning()) << "scanUntilHeard stops the scan it started";
    EXPECT_EQ(errorOf(radio.connect(kDevice, 2s)), std::nullopt) << "heard before the scan stopped";
    EXPECT_TRUE(radio.isConnected(kDevice));
    runTask(radio.disconnect(kDevice));
    EXPECT_EQ(errorOf(radio.connect(kDevice, 2s)), std::nullopt) << "still held after the link went down";

    SimulatedBleCentral linked(oneDevice(QStringLiteral(R"({"linkAlreadyUp": true})")));
    // This device was never scanned for; its earlier link alone makes the radio accept a new
    // connect.
    runTask(linked.disconnect(kDevice));
    EXPECT_EQ(errorOf(linked.connect(kDevice, 2s)), std::nullopt) << "a device linked before is held";
}

// The adapter's state follows the scenario, scripted switches while running and requests to
// switch it on; every change is reported once.
TEST(SimulatedRadio, AdapterStateFollowsTheScenarioAndIsReportedOnEveryChange)
{
    SimulatedBleCentral off(SimulatedScenario::fromJson(R"({"timeScale": 0.01, "adapterPoweredOn": false})"));
    SignalLog<BleAdapterState> offChanges(&off, &BleCentral::adapterStateChanged);
    EXPECT_EQ(off.adapterState(), BleAdapterState::Off);
    EXPECT_TRUE(runTask(off.requestAdapterPowerOn()));
    EXPECT_EQ(off.adapterState(), BleAdapterState::On);
    off.setAdapterPoweredOn(true);
    ASSERT_EQ(offChanges.size(), 1) << "switching on an adapter that is on changes nothing";
    EXPECT_EQ(std::get<0>(offChanges.calls[0]), BleAdapterState::On);

    // switched off at 30 s and on again at 60 s of scenario time
    SimulatedBleCentral radio(SimulatedScenario::fromJson(
        R"({"timeScale": 0.001, "adapterScript": [{"atS": 30, "poweredOn": false}, {"atS": 60, "poweredOn": true}]})"));
    SignalLog<BleAdapterState> changes(&radio, &BleCentral::adapterStateChanged);
    EXPECT_EQ(radio.adapterState(), BleAdapterState::On);
    ASSERT_TRUE(spinUntil([&] { return changes.size() == 2; }, 2s));
    EXPECT_EQ(std::get<0>(changes.calls[0]), BleAdapterState::Off);
    EXPECT_EQ(std::get<0>(changes.calls[1]), BleAdapterState::On);
    EXPECT_EQ(radio.adapterState(), BleAdapterState::On);
}
