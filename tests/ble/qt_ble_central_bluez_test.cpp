// The Qt Bluetooth back end against a fake BlueZ (python3-dbusmock) on a private system bus.
#include "platform/ble/qt/qt_ble_central.h"
#include "tests/support/run_task.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::test;
using namespace std::chrono_literals;

namespace {

const QString kAddress = QStringLiteral("C4:7F:51:00:00:01");
const BleUuid kService = BleUuid::parse(QStringLiteral("f7a700a3-450e-4a12-9f95-3c2567b8fbd7"));
const BleUuid kCharacteristic = BleUuid::parse(QStringLiteral("ce4cb010-96bc-40e9-9050-7db7f17cd7dd"));
const QString kPython = QStringLiteral("/usr/bin/python3");

// One private bus and one fake BlueZ per test program run: Qt keeps its system-bus connection
// for the life of the process (CTest runs every case in a process of its own).
class FakeBluez : public ::testing::Test {
protected:
    static inline QProcess* bus = nullptr;
    static inline QProcess* bluez = nullptr;
    static inline QString skipReason;

    static void SetUpTestSuite()
    {
        if (bus != nullptr || !skipReason.isEmpty()) return;
        if (QProcess::execute(kPython, {QStringLiteral("-c"), QStringLiteral("import dbusmock")}) != 0) {
            skipReason = QStringLiteral("python3-dbusmock is not installed");
            return;
        }
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
            skipReason = QStringLiteral("dbus-daemon is not installed");
            return;
        }
        bus = new QProcess;
        bus->start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--print-address=1"), QStringLiteral("--nofork")});
        if (!bus->waitForStarted(5000) || !waitForLine(bus, 5000)) {
            skipReason = QStringLiteral("dbus-daemon did not start");
            return;
        }
        const QByteArray address = bus->readLine().trimmed();
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
        // a BlueZ version with the D-Bus GATT interface, so that Qt uses it rather than raw sockets
        qputenv("BLUETOOTH_FORCE_DBUS_LE_VERSION", "5.64");
        bluez = new QProcess;
        bluez->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        bluez->start(kPython, {QStringLiteral(KORVANE_TEST_FIXTURES "/fake_bluez.py")});
        if (!bluez->waitForStarted(5000) || !waitForLine(bluez, 20000) || bluez->readLine().trimmed() != "ready") {
            skipReason = QStringLiteral("the fake BlueZ did not start");
        }
    }

    static void TearDownTestSuite()
    {
        if (bluez != nullptr) {
            bluez->write("quit\n");
            bluez->waitForFinished(3000);
            delete std::exchange(bluez, nullptr);
        }
        if (bus != nullptr) {
            bus->kill();
            bus->waitForFinished(3000);
            delete std::exchange(bus, nullptr);
        }
    }

    static bool waitForLine(QProcess* process, int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (!process->canReadLine()) {
            if (timer.elapsed() > ms || !process->waitForReadyRead(int(ms - timer.elapsed()))) return process->canReadLine();
        }
        return true;
    }

    // Sends one command to the fake BlueZ while the event loop keeps running; gives its answer.
    static QByteArray command(const QByteArray& line)
    {
        bluez->write(line + "\n");
        bluez->waitForBytesWritten(1000);
        spinUntil([] { return bluez->canReadLine() || (bluez->waitForReadyRead(5) && bluez->canReadLine()); }, 10s);
        return bluez->readLine().trimmed();
    }

    void SetUp() override
    {
        if (!skipReason.isEmpty()) GTEST_SKIP() << skipReason.toStdString();
    }

    QtBleCentral central{systemClock(), QtBleCentralTiming{50ms, 200ms, 5000ms, 5000ms, 1000ms}};
};

} // namespace

TEST_F(FakeBluez, ScansConnectsAndExchangesValues)
{
    QList<BleScanResult> results;
    QObject::connect(&central, &BleCentral::scanResult, [&](const BleScanResult& result) {
        if (result.peripheral.remoteId == kAddress) results.append(result);
    });
    runTask(central.startScan());
    EXPECT_TRUE(central.isScanning());

    // two advertisements with the data of two companies and a changing RSSI
    for (int rssi : {-50, -70}) {
        ASSERT_EQ(command("advertise " + QByteArray::number(rssi)), "ok");
        ASSERT_TRUE(spinUntil([&] { return !results.isEmpty() && results.last().rssi == rssi; }, 5s)) << rssi;
        EXPECT_EQ(results.last().advertisement.manufacturerData.value(0xFFFF), QByteArray::fromHex("4b5601010e"));
        EXPECT_EQ(results.last().advertisement.manufacturerData.value(0x004C), QByteArray::fromHex("0215aa"));
    }
    EXPECT_EQ(central.platformName(kAddress), QStringLiteral("TH-1"));
    runTask(central.stopScan());
    EXPECT_FALSE(central.isScanning());

    runTask(central.connect(kAddress, 10s));
    EXPECT_TRUE(central.isConnected(kAddress));

    const auto services = runTask(central.discoverServices(kAddress, false, 10s));
    ASSERT_EQ(services.size(), 1);
    EXPECT_EQ(services[0].uuid, kService);
    ASSERT_EQ(services[0].characteristics.size(), 1);
    EXPECT_TRUE(services[0].characteristics[0].canRead);
    EXPECT_TRUE(services[0].characteristics[0].canWrite);
    EXPECT_TRUE(services[0].characteristics[0].canNotify);
    EXPECT_EQ(central.mtu(kAddress), 185); // BlueZ's MTU property

    EXPECT_EQ(runTask(central.read(kAddress, kService, kCharacteristic, 5s)), QByteArray::fromHex("0102"));
    runTask(central.write(kAddress, kService, kCharacteristic, "abc", true, 5s));
    EXPECT_EQ(command("written"), "value 616263");

    QList<QByteArray> received;
    QObject::connect(&central, &BleCentral::valueReceived,
                     [&](const QString&, const BleUuid&, const BleUuid&, const QByteArray& value) { received.append(value); });
    runTask(central.setNotifications(kAddress, kService, kCharacteristic, true));
    ASSERT_EQ(command("notify 0a0b"), "ok");
    ASSERT_TRUE(spinUntil([&] { return !received.isEmpty(); }, 5s));
    EXPECT_EQ(received.last(), QByteArray::fromHex("0a0b"));

    runTask(central.disconnect(kAddress));
    EXPECT_TRUE(spinUntil([&] { return !central.isConnected(kAddress); }, 5s));
}

// The adapter switched off, then gone: the scan reports an error, never crashes or hangs.
TEST_F(FakeBluez, AdapterOffOrMissingIsAScanError)
{
    QStringList errors;
    QObject::connect(&central, &BleCentral::scanError, [&](const QString& message) { errors.append(message); });
    for (const QByteArray& step : {QByteArray("power off"), QByteArray("remove-adapter")}) {
        SCOPED_TRACE(step.constData());
        ASSERT_EQ(command(step), "ok");
        const auto before = errors.size();
        try {
            runTask(central.startScan(), 10s);
        } catch (const BleError&) {
        }
        EXPECT_TRUE(spinUntil([&] { return errors.size() > before; }, 5s));
        EXPECT_FALSE(central.isScanning());
        runTask(central.stopScan());
    }
}
