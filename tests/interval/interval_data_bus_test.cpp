/*
 * Runs the interval repository against a simulated sensor and checks both the values it returns
 * and the failures it ends with. A test first calls start, which builds the radio, scanner and
 * repository over one scenario and brings the link up; it then changes the link, the scan cache or
 * the device's faults and makes a repository call. Failures are compared by class name and
 * message, so the wording of the messages is part of what is fixed here. The UUID comparison is
 * tested alone, without a device.
 */
#include "app/features/device/data/scanner/local_bluetooth_scanner.h"
#include "app/features/sensor_device_data_bus/data/interval_connector.h"
#include "app/features/sensor_device_data_bus/data/interval_data_bus_exceptions.h"
#include "app/features/sensor_device_data_bus/data/interval_data_bus_repository.h"
#include "app/features/sensor_device_data_bus/domain/interval_data_bus_failures.h"
#include "platform/ble/heard_device.h"
#include "platform/ble/simulated/simulated_ble_central.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

    using namespace std::chrono_literals;

    const QString kBusSensor = QStringLiteral("D4:3A:2C:10:00:01");
    // Limits this short let the test with a silent device end quickly, as it has to wait for the
    // read to give up.
    const IntervalDataBusTiming kFast{1ms, 200ms, 1ms, 200ms, 200ms};

    // One sensor; `device` is extra JSON of the device (profiles, services, faults).
    SimulatedScenario scenario(const QString& device)
    {
        // The extra JSON lands after a comma inside the device object, so it must be one or more
        // whole members, without outer braces or a trailing comma. Both values go in through one
        // arg call, which leaves any %1 inside the extra JSON untouched.
        return SimulatedScenario::fromJson(QStringLiteral(R"({"timeScale": 0.01, "devices": [{"id": "%1",
        "advertisingIntervalMs": 100,
        "packets": [{"manufacturerData": [{"company": 65535, "korvane": {"hw": 1}}]}], %2}]})")
                                               .arg(kBusSensor, device)
                                               .toUtf8());
    }

    class IntervalBusTest : public ::testing::Test {
    protected:
        // Called by each test rather than from SetUp, because the device differs between tests.
        // The three pointers below are null until it has run.
        void start(const QString& device = QStringLiteral(R"("profiles": ["sensor-interval"])"))
        {
            central = std::make_shared<SimulatedBleCentral>(scenario(device));
            // Shared with the repository, so a scan started by a test fills the same cache the
            // repository looks in.
            scanner = std::make_shared<LocalBluetoothScanner>(central);
            repository = std::make_shared<IntervalDataBusRepository>(DeviceKey{kBusSensor}, central, scanner, kFast);
            // the stack connects only to a device it has heard
            ASSERT_TRUE(test::runTask(scanUntilHeard(*central, kBusSensor, std::chrono::seconds(2), *systemClock())));
            test::runTask(central->connect(kBusSensor));
        }

        // Runs a repository call and gives the failure it ended with.
        template <typename T> std::pair<QString, QString> failureOf(QCoro::Task<T> task)
        {
            try {
                // The result is dropped, as only the failure matters here. An exception of another
                // type is not caught and fails the test.
                test::runTask(std::move(task));
            } catch (const IntervalDataBusFailure& failure) {
                return {failure.className(), failure.message()};
            }
            // A call that succeeds gives two empty strings, so a test that expects a class name
            // fails instead of passing unnoticed.
            return {};
        }

        std::shared_ptr<SimulatedBleCentral> central;
        std::shared_ptr<LocalBluetoothScanner> scanner;
        std::shared_ptr<IntervalDataBusRepository> repository;
    };

    TEST(IntervalConnector, UuidSpellingsMatch)
    {
        const QString canonical = QStringLiteral("00006c99-7f45-11eb-9439-0242ac130002");
        // Covers upper case, braces, missing hyphens and spaces around the text, alone and
        // combined.
        for (const char* spelling : {"00006C99-7F45-11EB-9439-0242AC130002", "{00006c99-7f45-11eb-9439-0242ac130002}",
                 "  00006c997f4511eb94390242ac130002 ", "{00006C99-7f45-11eb-9439-0242ac130002}  "}) {
            EXPECT_TRUE(IntervalConnector::uuidMatches(QString::fromLatin1(spelling), canonical)) << spelling;
        }
        // Differs from the canonical id in one digit, 6c98 against 6c99. The first is the id of
        // the interval service, so a looser match would confuse service and characteristic.
        EXPECT_FALSE(IntervalConnector::uuidMatches(QStringLiteral("00006c98-7f45-11eb-9439-0242ac130002"), canonical));
    }

    TEST_F(IntervalBusTest, WritesAndReadsBackAnUnsignedByte)
    {
        start();
        EXPECT_EQ(test::runTask(repository->readInterval()).interval, 10);
        // The values lie above 127 on purpose: taken as a signed byte, 200 would come back as -56
        // and 255 as -1.
        EXPECT_EQ(test::runTask(repository->writeInterval({200})).interval, 200);
        EXPECT_EQ(test::runTask(repository->readInterval()).interval, 200);
        EXPECT_EQ(test::runTask(repository->writeInterval({255})).interval, 255);
    }

    TEST_F(IntervalBusTest, CharacteristicOutsideTheIntervalServiceIsFound)
    {
        // The characteristic sits under service 180a, so a lookup limited to the interval service
        // would miss it. Its id is in upper case as well, and the value 2a is 42.
        start(QStringLiteral(R"("services": [{"uuid": "180a", "characteristics": [
        {"uuid": "00006C99-7F45-11EB-9439-0242AC130002", "properties": ["read", "write"], "valueHex": "2a"}]}])"));
        EXPECT_EQ(test::runTask(repository->readInterval()).interval, 42);
    }

    TEST_F(IntervalBusTest, DeviceWithoutTheCharacteristicListsTheServicesFound)
    {
        start(QStringLiteral(
            R"("services": [{"uuid": "180a", "characteristics": [{"uuid": "2a29", "properties": ["read"]}]}])"));
        // The link is up and discovery has worked, so the message must report connected=true and
        // the one service that was found.
        const auto [type, message] = failureOf(repository->readInterval());
        EXPECT_EQ(type, "IntervalDataBusharacteristicsNotFound");
        EXPECT_EQ(message,
            "Interval characteristic not found: need 00006c98-7f45-11eb-9439-0242ac130002 / "
            "00006c99-7f45-11eb-9439-0242ac130002; connected=true; services(1)=[180a]");
    }

    TEST_F(IntervalBusTest, EmptyReadEndsAsReadFailureWithTheRangeError)
    {
        start(QStringLiteral(R"("services": [{"uuid": "00006c98-7f45-11eb-9439-0242ac130002", "characteristics": [
        {"uuid": "00006c99-7f45-11eb-9439-0242ac130002", "properties": ["read", "write"], "valueHex": ""}]}])"));
        const auto [type, message] = failureOf(repository->readInterval());
        // Both ids are present, so the lookup succeeds and the failure belongs to the read. Only
        // the RangeError part of the message is checked.
        EXPECT_EQ(type, "IntervalDataBusReadFailed");
        EXPECT_TRUE(message.contains("RangeError")) << message.toStdString();
    }

    TEST_F(IntervalBusTest, FailedReadBackAfterAGoodWriteIsAWriteFailure)
    {
        start();
        // the write is answered, the read that follows is not
        central->peripheral(kBusSensor)->faults().silentReads = true;
        // The failure of the inner read is wrapped, not passed on: the class is that of the write,
        // and the read's own text follows inside the message. The check stops at that prefix,
        // leaving the cause of the failed read open.
        const auto [type, message] = failureOf(repository->writeInterval({30}));
        EXPECT_EQ(type, "IntervalDataBusWriteFailed");
        EXPECT_TRUE(message.startsWith("Failed to write interval: AppException: Failed to read interval: "))
            << message.toStdString();
    }

    TEST_F(IntervalBusTest, DroppedLinkAndUnknownDeviceGiveTheirFailures)
    {
        start();
        test::runTask(central->disconnect(kBusSensor));
        // Not const, since the second half of the test assigns to the same two names through
        // std::tie.
        auto [type, message] = failureOf(repository->readInterval());
        EXPECT_EQ(type, "IntervalDataBusDeviceNotFound") << "not in the scan cache (no scan ran) and not connected";
        EXPECT_EQ(message,
            "BlePeripheral not found in scan cache: mac=" + kBusSensor + ", not in scan cache, isConnected=false");

        // known from a scan but the link is down
        scanner->startScan();
        // Waits until the scan has put the device into the cache. That entry is the one thing that
        // differs from the first half, and it turns the not-found failure into a connection
        // failure.
        ASSERT_TRUE(test::spinUntil([&] { return scanner->findScanResult(kBusSensor).has_value(); }));
        std::tie(type, message) = failureOf(repository->readInterval());
        EXPECT_EQ(type, "IntervalDataBusConnectionFailed");
        EXPECT_EQ(message, "Failed to open interval data bus: device is not connected before discoverServices");
        test::runTask(scanner->stopScanning());
    }

    TEST_F(IntervalBusTest, ConnectedDeviceOutsideTheScanCacheIsUsedByItsAddress)
    {
        start();
        // The scan in start listens on the central directly and leaves the scanner's cache empty.
        // This confirms it, so the read below can succeed only through the open link.
        ASSERT_FALSE(scanner->findScanResult(kBusSensor).has_value());
        EXPECT_EQ(test::runTask(repository->readInterval()).interval, 10);
    }

    TEST_F(IntervalBusTest, WritingTheIntervalChangesHowOftenTheDeviceAdvertises)
    {
        start();
        test::runTask(repository->writeInterval({30}));
        // The interval is written in seconds and the advertising interval is kept in milliseconds:
        // 30 becomes 30000, where the scenario began with 100.
        EXPECT_EQ(central->peripheral(kBusSensor)->config().advertisingIntervalMs, 30000);
    }

} // namespace
} // namespace korvane
