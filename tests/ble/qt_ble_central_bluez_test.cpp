// The Qt Bluetooth back end against the fake BlueZ (tests/ble/fixtures/fake_bluez.py) on a
// private system bus.
#include "app/features/device/data/hw_definitions/local_hw_definitions_data_source.h"
#include "app/features/device/data/repository/devices_repository.h"
#include "app/features/device/data/scanner/local_bluetooth_scanner.h"
#include "platform/ble/heard_device.h"
#include "platform/ble/qt/qt_ble_central.h"
#include "tests/support/run_task.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <cstdlib>

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::test;
using namespace std::chrono_literals;

namespace {

const QString kProbe = QStringLiteral("C4:7F:51:00:00:01");
const QString kHeld = QStringLiteral("C4:7F:51:00:00:02");
const BleUuid kService = BleUuid::parse(QStringLiteral("f7a700a3-450e-4a12-9f95-3c2567b8fbd7"));
const BleUuid kValue = BleUuid::parse(QStringLiteral("ce4cb010-96bc-40e9-9050-7db7f17cd7dd"));
const BleUuid kIndicated = BleUuid::parse(QStringLiteral("b1e5c0de-0000-4000-8000-000000000002"));
const QString kPython = QStringLiteral("/usr/bin/python3");

// One private bus per test program run (Qt keeps its system-bus connection for the life of the
// process) and a fresh fake BlueZ with the test's own peers for every test.
class FakeBluez : public ::testing::Test {
protected:
    static inline QProcess* bus = nullptr;
    static inline QString skipReason;
    QProcess* bluez = nullptr;
    std::unique_ptr<QtBleCentral> central;

    static void SetUpTestSuite()
    {
        if (bus != nullptr || !skipReason.isEmpty())
            return;
        if (QProcess::execute(kPython, {QStringLiteral("-c"), QStringLiteral("import dbus, gi")}) != 0) {
            skipReason = QStringLiteral("python3-dbus or python3-gi is not installed");
            return;
        }
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
            skipReason = QStringLiteral("dbus-daemon is not installed");
            return;
        }
        bus = new QProcess;
        std::atexit(stopBus);
        bus->start(QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--print-address=1"), QStringLiteral("--nofork")});
        if (!bus->waitForStarted(5000) || !waitForLine(bus, 5000)) {
            skipReason = QStringLiteral("dbus-daemon did not start");
            return;
        }
        const QByteArray address = bus->readLine().trimmed();
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
        // a BlueZ version with the D-Bus GATT interface, so that Qt uses it rather than raw sockets
        qputenv("BLUETOOTH_FORCE_DBUS_LE_VERSION", "5.64");
    }

    // the bus lives as long as the process (Qt's connection to it does too; repeated runs reuse it)
    static void stopBus()
    {
        if (bus != nullptr) {
            bus->kill();
            bus->waitForFinished(3000);
        }
    }

    static bool waitForLine(QProcess* process, int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (!process->canReadLine()) {
            if (timer.elapsed() > ms || !process->waitForReadyRead(int(ms - timer.elapsed())))
                return process->canReadLine();
        }
        return true;
    }

    void SetUp() override
    {
        if (!skipReason.isEmpty())
            GTEST_SKIP() << skipReason.toStdString();
    }

    void TearDown() override
    {
        central.reset();
        if (bluez != nullptr) {
            bluez->write("quit\n");
            if (!bluez->waitForFinished(3000))
                bluez->kill();
            delete std::exchange(bluez, nullptr);
        }
    }

    // Starts the fake BlueZ with these arguments (peers, adapter state).
    void startBluez(const QStringList& arguments)
    {
        bluez = new QProcess;
        bluez->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        bluez->start(kPython, QStringList{QStringLiteral(KORVANE_TEST_FIXTURES "/fake_bluez.py")} + arguments);
        ASSERT_TRUE(bluez->waitForStarted(5000) && waitForLine(bluez, 20000));
        ASSERT_EQ(bluez->readLine().trimmed(), "ready");
    }

    QtBleCentral& makeCentral(std::shared_ptr<Clock> clock = systemClock(), QtBleCentralTiming timing = testTiming())
    {
        central = std::make_unique<QtBleCentral>(std::move(clock), timing);
        return *central;
    }

    static QtBleCentralTiming testTiming()
    {
        QtBleCentralTiming timing;
        timing.discovery.restartDelay = 50ms;
        timing.discovery.maxRestartDelay = 200ms;
        return timing;
    }

    // Sends one command to the fake BlueZ while the event loop keeps running; gives its answer.
    QByteArray command(const QByteArray& line)
    {
        bluez->write(line + "\n");
        bluez->waitForBytesWritten(1000);
        spinUntil([this] { return bluez->canReadLine() || (bluez->waitForReadyRead(5) && bluez->canReadLine()); }, 10s);
        return bluez->readLine().trimmed();
    }

    // every scan result of one device, in order
    static QList<BleScanResult> resultsOf(const QList<BleScanResult>& all, const QString& id)
    {
        QList<BleScanResult> mine;
        for (const auto& result : all) {
            if (result.peripheral.remoteId == id)
                mine.append(result);
        }
        return mine;
    }
};

QString errorText(QCoro::Task<> task)
{
    try {
        runTask(std::move(task), 15s);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

TEST_F(FakeBluez, ScansConnectsAndExchangesValues)
{
    startBluez({QStringLiteral("--peer"), QStringLiteral("probe,") + kProbe + QStringLiteral(",name=TH-1")});
    auto& radio = makeCentral();
    // BlueZ holds no object for a device it has not heard: Qt cannot connect to it
    EXPECT_FALSE(radio.hasHeard(kProbe));
    EXPECT_TRUE(errorText(radio.connect(kProbe, 10s)).contains(QStringLiteral("Remote device cannot be found")));

    QList<BleScanResult> results;
    QObject::connect(&radio, &BleCentral::scanResult, [&](const BleScanResult& result) { results.append(result); });
    runTask(radio.startScan());
    EXPECT_TRUE(radio.isScanning());

    // heard at once, then every change of RSSI (the data stays: two companies)
    ASSERT_TRUE(spinUntil([&] { return !resultsOf(results, kProbe).isEmpty(); }, 5s));
    for (int rssi : {-50, -70}) {
        ASSERT_EQ(command("advertise " + kProbe.toLatin1() + ' ' + QByteArray::number(rssi)), "ok");
        ASSERT_TRUE(spinUntil([&] { return resultsOf(results, kProbe).last().rssi == rssi; }, 5s)) << rssi;
        const auto last = resultsOf(results, kProbe).last();
        EXPECT_EQ(last.advertisement.manufacturerData.value(0xFFFF), QByteArray::fromHex("4b5601010e"));
        EXPECT_EQ(last.advertisement.manufacturerData.value(0x004C), QByteArray::fromHex("0215aa"));
    }
    EXPECT_EQ(radio.platformName(kProbe), QStringLiteral("TH-1"));
    EXPECT_TRUE(radio.hasHeard(kProbe));
    runTask(radio.stopScan());
    EXPECT_FALSE(radio.isScanning());

    runTask(radio.connect(kProbe, 10s));
    EXPECT_TRUE(radio.isConnected(kProbe));

    const auto services = runTask(radio.discoverServices(kProbe, false, 10s));
    ASSERT_EQ(services.size(), 1);
    EXPECT_EQ(services[0].uuid, kService);
    ASSERT_EQ(services[0].characteristics.size(), 2);
    EXPECT_TRUE(services[0].characteristics[0].canRead);
    EXPECT_TRUE(services[0].characteristics[0].canWrite);
    EXPECT_TRUE(services[0].characteristics[0].canNotify);
    EXPECT_EQ(radio.mtu(kProbe), 247); // BlueZ's MTU property

    EXPECT_EQ(runTask(radio.read(kProbe, kService, kValue, 5s)), QByteArray::fromHex("0102"));
    runTask(radio.write(kProbe, kService, kValue, "abc", true, 5s));
    EXPECT_EQ(command("value " + kProbe.toLatin1() + ' ' + kValue.toString().toLatin1()), "value 616263");

    runTask(radio.disconnect(kProbe));
    EXPECT_TRUE(spinUntil([&] { return !radio.isConnected(kProbe); }, 5s));
}

// The client configuration value each subscription asks for reaches the device, and values
// arrive by notification and by indication alike.
TEST_F(FakeBluez, SubscriptionsWriteTheAskedConfiguration)
{
    startBluez({QStringLiteral("--peer"), QStringLiteral("probe,") + kProbe});
    auto& radio = makeCentral();
    ASSERT_TRUE(runTask(scanUntilHeard(radio, kProbe, 5s, *systemClock())));
    runTask(radio.connect(kProbe, 10s));
    runTask(radio.discoverServices(kProbe, false, 10s));
    QList<QPair<BleUuid, QByteArray>> received;
    QObject::connect(&radio, &BleCentral::valueReceived,
        [&](const QString&, const BleUuid&, const BleUuid& characteristic, const QByteArray& value) {
            received.append({characteristic, value});
        });

    struct Case {
        BleUuid characteristic;
        bool viaSetNotifications;
        BleSubscription mode;
        QByteArray cccd;
    };
    const Case cases[] = {
        {kValue, true, BleSubscription::Notify, "cccd 0001"},
        {kIndicated, true, BleSubscription::Indicate, "cccd 0002"}, // indicate-only: picked by setNotifications
        {kIndicated, false, BleSubscription::Off, "cccd 0000"},
        {kIndicated, false, BleSubscription::Indicate, "cccd 0002"},
        {kIndicated, false, BleSubscription::Off, "cccd 0000"},
        // BlueZ picks the mode itself: asking for notifications still switches indications on
        {kIndicated, false, BleSubscription::Notify, "cccd 0002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cccd.constData());
        const QByteArray uuid = c.characteristic.toString().toLatin1();
        if (c.viaSetNotifications) {
            EXPECT_EQ(radio.subscriptionFor(kProbe, kService, c.characteristic), c.mode);
            runTask(radio.setNotifications(kProbe, kService, c.characteristic, true));
        } else {
            runTask(radio.setSubscription(kProbe, kService, c.characteristic, c.mode));
        }
        EXPECT_EQ(command("cccd " + kProbe.toLatin1() + ' ' + uuid), c.cccd);
        if (c.mode == BleSubscription::Off)
            continue;
        ASSERT_EQ(command("notify " + kProbe.toLatin1() + ' ' + uuid + " 0a0b"), "ok");
        ASSERT_TRUE(spinUntil([&] { return !received.isEmpty(); }, 5s));
        EXPECT_EQ(received.takeLast(), qMakePair(c.characteristic, QByteArray::fromHex("0a0b")));
    }
}

// A peer that answers a write by notification before the write is confirmed: the answer
// reaches the listeners first, so a client must listen before it writes.
TEST_F(FakeBluez, AnAnswerSentBeforeTheWriteReplyArrivesFirst)
{
    const QString gateway = QStringLiteral("E0:6A:3D:00:00:01");
    startBluez(
        {QStringLiteral("--peer"), QStringLiteral("host,") + gateway + QStringLiteral(",baud=9600,mode=0,slave=4")});
    auto& radio = makeCentral();
    ASSERT_TRUE(runTask(scanUntilHeard(radio, gateway, 5s, *systemClock())));
    runTask(radio.connect(gateway, 10s));
    runTask(radio.discoverServices(gateway, false, 10s));
    runTask(radio.setNotifications(gateway, kService, kValue, true));
    QList<QByteArray> received;
    QObject::connect(&radio, &BleCentral::valueReceived,
        [&](const QString&, const BleUuid&, const BleUuid&, const QByteArray& value) { received.append(value); });
    runTask(radio.write(gateway, kService, kValue, QByteArray::fromHex("02"), true, 5s));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first(), QByteArray::fromHex("02802500000004")); // 9600 baud, LLC, slave 4
}

// A device BlueZ already holds (heard lately, out of range now) is reported when scanning
// starts, though nothing about it changes afterwards.
TEST_F(FakeBluez, DevicesBluezHoldsAreReportedWhenScanningStarts)
{
    startBluez({QStringLiteral("--peer"), QStringLiteral("probe,") + kHeld + QStringLiteral(",cached=1,away=1")});
    auto& radio = makeCentral();
    // as the scanner does: the scan is asked for first, the listener comes right after
    auto starting = radio.startScan();
    QList<BleScanResult> results;
    QObject::connect(&radio, &BleCentral::scanResult, [&](const BleScanResult& result) { results.append(result); });
    runTask(std::move(starting));
    ASSERT_TRUE(spinUntil([&] { return !resultsOf(results, kHeld).isEmpty(); }, 5s));
    EXPECT_EQ(resultsOf(results, kHeld).first().advertisement.manufacturerData.value(0xFFFF),
        QByteArray::fromHex("4b5601010e"));
    EXPECT_TRUE(radio.hasHeard(kHeld));
}

// BlueZ is silent about unchanged advertisements: devices it still holds are reported again
// with their last data; one it removed is not.
TEST_F(FakeBluez, HeldDevicesAreReportedAgainUntilBluezRemovesThem)
{
    startBluez({QStringLiteral("--peer"), QStringLiteral("probe,") + kProbe, QStringLiteral("--peer"),
        QStringLiteral("probe,") + kHeld});
    auto clock = std::make_shared<ManualClock>();
    QtBleCentralTiming timing = testTiming();
    timing.discovery.heldDeviceReport = 300ms;
    auto& radio = makeCentral(clock, timing);
    QList<BleScanResult> results;
    QObject::connect(&radio, &BleCentral::scanResult, [&](const BleScanResult& result) { results.append(result); });
    runTask(radio.startScan());
    // the clock moves on while the loop runs; every re-report carries the time it was made
    const auto reportsOf = [&](const QString& id, qsizetype count) {
        return spinUntil(
            [&] {
                clock->advance(50ms);
                return resultsOf(results, id).size() >= count;
            },
            10s);
    };
    ASSERT_TRUE(reportsOf(kProbe, 1) && reportsOf(kHeld, 1));
    ASSERT_TRUE(reportsOf(kProbe, 3) && reportsOf(kHeld, 3));
    for (const QString& id : {kProbe, kHeld}) {
        const auto mine = resultsOf(results, id);
        EXPECT_EQ(mine.last().advertisement.manufacturerData.value(0xFFFF), QByteArray::fromHex("4b5601010e"));
        EXPECT_GE(mine.last().timeStampMicros - mine[mine.size() - 2].timeStampMicros, 300'000);
        EXPECT_LE(mine.last().timeStampMicros, clock->nowMicros());
    }

    // BlueZ forgets one device: once a report round has passed after that, it is not reported again
    ASSERT_EQ(command("leave " + kHeld.toLatin1()), "ok");
    ASSERT_EQ(command("remove " + kHeld.toLatin1()), "ok");
    ASSERT_TRUE(reportsOf(kProbe, resultsOf(results, kProbe).size() + 2));
    const auto heldReports = resultsOf(results, kHeld).size();
    ASSERT_TRUE(reportsOf(kProbe, resultsOf(results, kProbe).size() + 3));
    EXPECT_EQ(resultsOf(results, kHeld).size(), heldReports);
}

// The adapter's state as BlueZ gives it: off at the start, switched on on request, switched
// while running, removed and added again.
TEST_F(FakeBluez, AdapterStateFollowsBluez)
{
    startBluez({QStringLiteral("--powered"), QStringLiteral("off")});
    auto& radio = makeCentral();
    QList<BleAdapterState> changes;
    QObject::connect(&radio, &BleCentral::adapterStateChanged, [&](BleAdapterState state) { changes.append(state); });
    EXPECT_EQ(radio.adapterState(), BleAdapterState::Off);

    EXPECT_TRUE(runTask(radio.requestAdapterPowerOn()));
    ASSERT_TRUE(spinUntil([&] { return radio.adapterState() == BleAdapterState::On; }, 5s));

    struct Step {
        QByteArray command;
        BleAdapterState state;
    };
    const Step steps[] = {
        {"power off", BleAdapterState::Off},
        {"power on", BleAdapterState::On},
        {"remove-adapter", BleAdapterState::Missing},
        {"add-adapter", BleAdapterState::On},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command.constData());
        ASSERT_EQ(command(step.command), "ok");
        EXPECT_TRUE(spinUntil([&] { return radio.adapterState() == step.state; }, 5s));
        EXPECT_EQ(changes.isEmpty() ? BleAdapterState::Missing : changes.last(), step.state);
        if (step.state == BleAdapterState::Missing) {
            EXPECT_FALSE(runTask(radio.requestAdapterPowerOn()));
        }
    }
}

// The adapter switched off, then gone: the scan reports an error, never crashes or hangs.
TEST_F(FakeBluez, AdapterOffOrMissingIsAScanError)
{
    startBluez({});
    auto& radio = makeCentral();
    QStringList errors;
    QObject::connect(&radio, &BleCentral::scanError, [&](const QString& message) { errors.append(message); });
    for (const QByteArray& step : {QByteArray("power off"), QByteArray("remove-adapter")}) {
        SCOPED_TRACE(step.constData());
        ASSERT_EQ(command(step), "ok");
        const auto before = errors.size();
        try {
            runTask(radio.startScan(), 10s);
        } catch (const BleError&) {
        }
        EXPECT_TRUE(spinUntil([&] { return errors.size() > before; }, 5s));
        EXPECT_FALSE(radio.isScanning());
        runTask(radio.stopScan());
    }
}

// A freshly started BlueZ holds no device: each one appears only when discovery hears it, after
// the scan started. The command line asks BlueZ whether the radio can be used before it makes the
// radio; devices added afterwards are heard all the same.
TEST_F(FakeBluez, DevicesAddedAfterTheStartAreHeardAlsoWhenBluezWasAskedFirst)
{
    startBluez({QStringLiteral("--peer"), QStringLiteral("probe,") + kProbe});
    // what korvane-cli does before it makes the radio
    EXPECT_EQ(runTask(QtBleCentral::checkBluez(3s)), std::nullopt);
    auto& radio = makeCentral();
    QList<BleScanResult> results;
    QObject::connect(&radio, &BleCentral::scanResult, [&](const BleScanResult& result) { results.append(result); });
    runTask(radio.startScan());
    EXPECT_FALSE(radio.hasHeard(kProbe)) << "BlueZ held nothing when the scan started";
    ASSERT_TRUE(spinUntil([&] { return !resultsOf(results, kProbe).isEmpty(); }, 5s));
    EXPECT_EQ(resultsOf(results, kProbe).first().advertisement.manufacturerData.value(0xFFFF),
        QByteArray::fromHex("4b5601010e"));
}

// The adapter or bluetoothd goes away during a scan and comes back: the scan reports the outage
// and goes on by itself once the radio is back (devices are heard again).
TEST_F(FakeBluez, TheScanGoesOnAfterTheRadioComesBack)
{
    startBluez({QStringLiteral("--peer"), QStringLiteral("probe,") + kProbe});
    auto& radio = makeCentral();
    QList<BleScanResult> results;
    QStringList errors;
    QObject::connect(&radio, &BleCentral::scanResult, [&](const BleScanResult& result) { results.append(result); });
    QObject::connect(&radio, &BleCentral::scanError, [&](const QString& message) { errors.append(message); });
    runTask(radio.startScan());
    ASSERT_TRUE(spinUntil([&] { return !resultsOf(results, kProbe).isEmpty(); }, 5s));

    struct Outage {
        QByteArray away;
        QByteArray back;
        BleAdapterState whileAway;
    };
    const Outage outages[] = {
        {"power off", "power on", BleAdapterState::Off},
        {"remove-adapter", "add-adapter", BleAdapterState::Missing},
        // bluetoothd stops as a killed daemon does (nothing but its name released) and as a clean
        // stop does (its objects removed first), then a fresh one starts
        {"stop-service", "start-service", BleAdapterState::Missing},
        {"stop-service removed", "start-service", BleAdapterState::Missing},
    };
    int rssi = -40;
    for (const Outage& outage : outages) {
        SCOPED_TRACE(outage.away.constData());
        const auto errorsBefore = errors.size();
        ASSERT_EQ(command(outage.away), "ok");
        EXPECT_TRUE(spinUntil([&] { return errors.size() > errorsBefore; }, 10s)) << "the outage is a scan error";
        EXPECT_TRUE(spinUntil([&] { return radio.adapterState() == outage.whileAway; }, 5s));
        EXPECT_FALSE(radio.isScanning());
        if (outage.whileAway == BleAdapterState::Missing && outage.away.startsWith("stop-service")) {
            const auto unusable = runTask(radio.checkUsable());
            ASSERT_TRUE(unusable.has_value());
            EXPECT_EQ(unusable->cause, BleUnusableCause::ServiceNotRunning);
        }

        ASSERT_EQ(command(outage.back), "ok");
        ASSERT_TRUE(spinUntil([&] { return radio.adapterState() == BleAdapterState::On && radio.isScanning(); }, 10s))
            << "scanning again once the radio is back";
        // a new advertisement (BlueZ is silent about unchanged ones) is heard
        rssi -= 3;
        const auto heardBefore = resultsOf(results, kProbe).size();
        ASSERT_EQ(command("advertise " + kProbe.toLatin1() + ' ' + QByteArray::number(rssi)), "ok");
        EXPECT_TRUE(spinUntil(
            [&] {
                const auto mine = resultsOf(results, kProbe);
                return mine.size() > heardBefore && mine.last().rssi == rssi;
            },
            10s));
    }
}

// BlueZ refuses to discover while the adapter is on: a scan error with its reason, not a scan that
// silently hears nothing; once it lets discovery start, devices are heard.
TEST_F(FakeBluez, ARefusedDiscoveryIsAScanErrorWithItsReason)
{
    startBluez({QStringLiteral("--peer"), QStringLiteral("probe,") + kProbe});
    struct Refusal {
        QByteArray name;
        QString reason;
    };
    const Refusal refusals[] = {
        {"NotReady", QStringLiteral("Resource Not Ready")},
        {"InProgress", QStringLiteral("Operation already in progress")},
        {"denied", QStringLiteral("this user may not use it")},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name.constData());
        auto& radio = makeCentral();
        QStringList errors;
        QList<BleScanResult> results;
        QObject::connect(&radio, &BleCentral::scanError, [&](const QString& message) { errors.append(message); });
        QObject::connect(&radio, &BleCentral::scanResult, [&](const BleScanResult& result) { results.append(result); });
        ASSERT_EQ(command("refuse-discovery " + refusal.name), "ok");
        try {
            runTask(radio.startScan());
        } catch (const BleError&) {
            // Qt may see the refusal itself; the error stream says it either way
        }
        ASSERT_TRUE(spinUntil([&] { return !errors.isEmpty(); }, 10s));
        EXPECT_TRUE(errors.first().contains(refusal.reason)) << errors.first().toStdString();
        EXPECT_FALSE(radio.isScanning());

        ASSERT_EQ(command("refuse-discovery none"), "ok");
        EXPECT_TRUE(spinUntil([&] { return !resultsOf(results, kProbe).isEmpty(); }, 10s))
            << "heard once discovery is allowed";
        runTask(radio.stopScan());
        central.reset();
    }
}

// A crowd: 300 sensors, each advertising about once a second with its own readings and every report
// signalled as bluetoothd signals it. The radio path (Qt back end, scanner, device list) lists every
// one with its own readings. (How fast, and at what cost, is measured by bench_ble_crowd.)
TEST_F(FakeBluez, ACrowdOf300SensorsIsListedEachWithItsOwnReadings)
{
    constexpr int kCrowd = 300;
    startBluez({QStringLiteral("--crowd"), QString::number(kCrowd)});
    auto& radio = makeCentral();
    // not owned: the scanner and the repository hold the radio by a shared pointer
    const std::shared_ptr<BleCentral> shared(&radio, [](BleCentral*) {});
    auto scanner = std::make_shared<LocalBluetoothScanner>(shared);
    const auto definitions = runTask(LocalHWDefenitionsDataSource().load());
    auto repository = std::make_shared<DevicesRepository>(scanner, std::make_shared<const DeviceMapper>(definitions));
    const auto stream = runTask(repository->startScan());
    QHash<QString, Device> listed;
    QObject::connect(stream.get(), &DeviceListStream::devicesChanged, [&](const QList<Device>& devices) {
        for (const Device& device : devices)
            listed.insert(device.key().str, device);
    });
    // the crowd's sensor n: address C0:FF:EE and n in three bytes, (1000 + n) / 100 °C,
    // (2000 + 10 (n mod 500)) / 100 % (fake_bluez.py --crowd)
    const auto address = [](int n) {
        return QStringLiteral("C0:FF:EE:%1:%2:%3")
            .arg(n >> 16, 2, 16, QLatin1Char('0'))
            .arg((n >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
            .arg(n & 0xFF, 2, 16, QLatin1Char('0'))
            .toUpper();
    };
    const auto rightReadings = [&](int n) {
        const auto found = listed.constFind(address(n));
        if (found == listed.constEnd())
            return false;
        const SensorData& data = found->metrics().sensorData;
        return data.temp && data.humidity && qAbs(*data.temp - (1000 + n) / 100.0) < 0.001
            && qAbs(*data.humidity - (2000 + 10 * (n % 500)) / 100.0) < 0.001;
    };
    const bool all = spinUntil(
        [&] {
            for (int n = 1; n <= kCrowd; ++n) {
                if (!rightReadings(n))
                    return false;
            }
            return true;
        },
        60s);
    QStringList wrong;
    for (int n = 1; n <= kCrowd && wrong.size() < 5; ++n) {
        if (!rightReadings(n))
            wrong << address(n);
    }
    EXPECT_TRUE(all) << listed.size()
                     << " listed; not (rightly) listed, among others: " << wrong.join(u' ').toStdString();
    runTask(repository->stopScan());
}
