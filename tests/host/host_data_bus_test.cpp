/*
 * Runs the gateway's request and answer bus against a simulated BLE radio, from the data source up
 * through the repository to the state sequences. The fixture's start() builds a scenario from
 * JSON, brings up the radio link and stacks data source and repository on it; the bus itself is
 * opened by the first request written. Tests then send requests, set faults on the gateway or its
 * radio device, and compare answers, exceptions, log entries and the requests the gateway
 * recorded. Some tests go without the fixture: they emit radio signals by hand, compare states
 * directly or use a data source that throws.
 */
#include "app/common/errors/error_handlers.h"
#include "app/features/host_device_data_bus/data/host_device_data_bus_repository.h"
#include "app/features/host_device_data_bus/data/host_device_data_source.h"
#include "app/features/host_device_data_bus/data/host_device_exceptions.h"
#include "app/features/host_device_data_bus/domain/host_device_failures.h"
#include "app/features/host_device_data_bus/domain/host_device_state_sequences.h"
#include "platform/ble/heard_device.h"
#include "platform/ble/simulated/profiles/host_gateway_profile.h"
#include "platform/ble/simulated/simulated_ble_central.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

    using namespace std::chrono_literals;

    const QString kGateway = QStringLiteral("E0:6A:3D:00:00:01");
    // scaled time limits: discovery, enabling notifications, write, answer
    const WriteNotifyTiming kFast{500ms, 500ms, 500ms, 150ms};

    // Kept outside LogCapture because Qt takes the message handler as a plain function pointer,
    // which cannot carry an object.
    QStringList capturedHostLines;
    void captureHostLines(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        // The category may be null, hence the check before comparing. Messages of other categories
        // are dropped here, not passed to the previous handler.
        if (context.category != nullptr && QByteArray(context.category) == "korvane.host") {
            capturedHostLines << message;
        }
    }

    // Debug lines of the host bus and every local log entry, while alive.
    struct LogCapture {
        // Construct it before the code whose lines matter, and keep one at a time: the line list
        // is shared, and a second capture would clear what the first had gathered.
        LogCapture()
            : previous(qInstallMessageHandler(captureHostLines))
        {
            capturedHostLines.clear();
            // The writer holds this object's address, so the destructor has to replace it before
            // the list it appends to is gone.
            AppExceptionHandler::instance().setLogWriter([this](const QString& text, TimePoint) { logged << text; });
        }
        ~LogCapture()
        {
            qInstallMessageHandler(previous);
            AppExceptionHandler::instance().setLogWriter(prettyLogWriter(lcExceptions()));
        }
        QStringList logged;
        QtMessageHandler previous;
    };

    // Holds one simulated gateway and the layers above it. start() may be called again within a
    // test, as the table tests do per row: it replaces the members with new ones, so faults,
    // recorded requests and an open bus do not carry over, and references taken from the earlier
    // gateway must not be used afterwards.
    class HostBusTest : public ::testing::Test {
    protected:
        // The gateway with `options` (JSON members of its profile entry), connected.
        void start(const QString& options = {})
        {
            auto registry = std::make_shared<SimulatedProfileRegistry>();
            gateways = registerHostGatewayProfile(*registry);
            // Without options the profile is named by a plain JSON string; with them it becomes an
            // object. For example "slots": 2 gives {"name": "host-gateway", "slots": 2}, so
            // options must be JSON members without outer braces.
            const QString profile = options.isEmpty() ? QStringLiteral(R"("host-gateway")")
                                                      : QStringLiteral(R"({"name": "host-gateway", %1})").arg(options);
            // At time scale 0.01 a simulated 100 ms passes in 1 ms, far inside the limits of
            // kFast, so a timeout in these tests comes from a fault or delay that was set. The
            // two-argument arg() fills both places in one pass, leaving percent signs inside the
            // profile text alone.
            central = std::make_shared<SimulatedBleCentral>(
                SimulatedScenario::fromJson(QStringLiteral(R"({"timeScale": 0.01, "devices": [{"id": "%1",
                "name": "KORVANE HOST", "latency": {"connectMs": 100, "discoveryMs": 100, "gattMs": 100},
                "profiles": [%2]}]})")
                                                .arg(kGateway, profile)
                                                .toUtf8()),
                systemClock(), registry);
            // the stack connects only to a device it has heard
            ASSERT_TRUE(test::runTask(scanUntilHeard(*central, kGateway, std::chrono::seconds(2), *systemClock())));
            test::runTask(central->connect(kGateway));
            gateway = gateways->gateway(kGateway);
            ASSERT_NE(gateway, nullptr);
            dataSource = std::make_shared<HostDeviceDataSource>(DeviceKey{kGateway}, central, kFast);
            repository = std::make_shared<HostDeviceDataBusRepository>(dataSource);
        }

        // the class name and message of the exception a data-source call ends with
        template <typename T> std::pair<QString, QString> exceptionOf(QCoro::Task<T> task)
        {
            try {
                test::runTask(std::move(task));
            } catch (const AppException& exception) {
                return {exception.className(), exception.message()};
            }
            // A task that ends normally gives two empty strings, so comparing the type with an
            // expected name fails instead of passing unnoticed.
            return {};
        }

        std::shared_ptr<SimulatedHostGateways> gateways;
        std::shared_ptr<SimulatedBleCentral> central;
        std::shared_ptr<SimulatedHostGateway> gateway;
        std::shared_ptr<HostDeviceDataSource> dataSource;
        std::shared_ptr<IHostDeviceDataBusRepository> repository;
    };

    TEST_F(HostBusTest, FirstRequestConnectsAndSaysSoOnce)
    {
        LogCapture capture;
        start();
        // isConnected() speaks of the bus, not the radio link: start() has connected the device,
        // yet the bus is still closed.
        EXPECT_FALSE(dataSource->isConnected());
        const HostResponse settings = test::runTask(dataSource->write(HostRequest(0x02)));
        EXPECT_EQ(settings.command(), 0x02);
        // The first four bytes are the rate, lowest byte first: 00 c2 01 00 is 0x0001c200, or
        // 115200. Mode byte 01 and slave byte 01 follow.
        EXPECT_EQ(settings.data().toHex(' '), "00 c2 01 00 01 01") << "the default record: 115200, ModBus, slave 1";
        test::runTask(dataSource->write(HostRequest(0x06)));
        // Two requests have been written, but the list holds one line: the second found the bus
        // open.
        EXPECT_EQ(capturedHostLines,
            QStringList{"Host Device with DeviceKey(str: E0:6A:3D:00:00:01) is not connected. Trying to connect"});
        EXPECT_TRUE(dataSource->isConnected());
        EXPECT_EQ(gateway->commands(), (QList<int>{0x02, 0x06}));
    }

    TEST_F(HostBusTest, OneByteAnswerHasNoData)
    {
        start();
        const HostResponse answer = test::runTask(dataSource->write(HostRequest(0x05)));
        EXPECT_EQ(answer.command(), 0x05);
        EXPECT_TRUE(answer.data().isEmpty());
    }

    TEST_F(HostBusTest, FailedExchangesBecomeWriteExceptionsAndKeepTheBus)
    {
        // script sets the fault on the protocol side (gateway) or the radio side (peripheral).
        // message is the exception's full text with its detail in parentheses, logged the entry
        // without it.
        struct Case {
            const char* name;
            std::function<void(SimulatedHostGateway&, SimulatedPeripheral&)> script;
            const char* message;
            const char* logged;
        };
        // An empty notification and a missing one share the same log entry; only the detail in the
        // exception tells them apart. The missing one runs into the 150 ms answer limit, the write
        // without completion into the 500 ms write limit.
        const Case cases[] = {
            {"zero-byte notification",
                [](SimulatedHostGateway& g, SimulatedPeripheral&) { g.faults.emptyAnswers = true; },
                "WriteTimeoutFailure: Timeout waiting for response (the notification held no byte)",
                "WriteTimeoutFailure: Timeout waiting for response"},
            {"never answers", [](SimulatedHostGateway& g, SimulatedPeripheral&) { g.faults.noAnswer = true; },
                "WriteTimeoutFailure: Timeout waiting for response (no notification within 150 ms)",
                "WriteTimeoutFailure: Timeout waiting for response"},
            {"write rejected", [](SimulatedHostGateway&, SimulatedPeripheral& d) { d.faults().writeErrors = 1; },
                "WriteCharacteristicFailure: Failed to write data (write: code=14, platform=demo radio, the device "
                "rejected "
                "the write)",
                "WriteCharacteristicFailure: Failed to write data"},
            {"write never completes",
                [](SimulatedHostGateway&, SimulatedPeripheral& d) { d.faults().silentWrites = true; },
                "WriteCharacteristicFailure: Failed to write data (write E0:6A:3D:00:00:01 timed out)",
                "WriteCharacteristicFailure: Failed to write data"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            LogCapture capture;
            start();
            test::runTask(dataSource->write(HostRequest(0x02))); // opens the bus
            // The fault is set after a request has succeeded, so it strikes the exchange and not
            // the opening of the bus, which would end in a ConnectionFailedException.
            c.script(*gateway, *central->peripheral(kGateway));
            const auto [type, message] = exceptionOf(dataSource->write(HostRequest(0x02)));
            EXPECT_EQ(type, "WriteException");
            EXPECT_EQ(message, QString::fromLatin1(c.message));
            EXPECT_TRUE(capture.logged.contains(QString::fromLatin1(c.logged)))
                << capture.logged.join('\n').toStdString();

            // the bus stays open: the next request goes out without connecting again
            gateway->faults = {};
            central->peripheral(kGateway)->faults() = {};
            EXPECT_EQ(test::runTask(dataSource->write(HostRequest(0x05))).command(), 0x05);
            // The one line is from the request that opened the bus; a reconnect would have added a
            // second.
            EXPECT_EQ(capturedHostLines.size(), 1);
        }
    }

    TEST_F(HostBusTest, BrokenGattModelsFailTheConnectAndTheNextRequestTriesAgain)
    {
        struct Case {
            const char* faults;
            const char* logged;
        };
        // The three breaks hit successive steps of opening the bus: finding the service, finding
        // the characteristic, enabling notifications. The caller gets the same exception for them,
        // so the log entry is what names the step.
        const Case cases[] = {
            {R"("missingService": true)",
                "FailedConnectToWriteNotifyDataBus: Failed to find WriteNotify Bluetooth service"},
            {R"("missingCharacteristic": true)",
                "FailedConnectToWriteNotifyDataBus: Failed to find WriteNotify characteristics"},
            {R"("notificationsFail": true)", "ReadNotifyInternalFailure: ReadNotify data bus internal exception"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.faults);
            LogCapture capture;
            // Given in the profile, the fault is there before the first request tries to open the
            // bus.
            start(QStringLiteral(R"("faults": {%1})").arg(QLatin1String(c.faults)));
            const auto [type, message] = exceptionOf(dataSource->write(HostRequest(0x02)));
            EXPECT_EQ(type, "ConnectionFailedException");
            EXPECT_EQ(message, "Failed to connect to device 'DeviceKey(str: E0:6A:3D:00:00:01)'. Please try again.");
            EXPECT_TRUE(capture.logged.contains(QString::fromLatin1(c.logged)))
                << capture.logged.join('\n').toStdString();
            // The failed attempt must leave the bus closed; otherwise the next request would skip
            // connecting and write to a bus that was not set up.
            EXPECT_FALSE(dataSource->isConnected());
            EXPECT_TRUE(gateway->requests.isEmpty()) << "nothing was written";

            // the gateway is repaired; the next request connects and is answered
            gateway->faults = {};
            gateway->updateGatt();
            EXPECT_EQ(test::runTask(dataSource->write(HostRequest(0x02))).command(), 0x02);
            EXPECT_EQ(capturedHostLines.size(), 2) << "each request on a closed bus tries to connect";
        }
    }

    // A gateway may send its answer in the same connection event as the write response, ahead of it:
    // the radio then reports the answer before the write's completion. Either way the answer is taken,
    // for every request of a whole change.
    TEST_F(HostBusTest, AnswersBeforeOrAfterTheWriteResponseAreTaken)
    {
        for (const char* answer : {"afterWriteResponse", "withWriteResponse"}) {
            SCOPED_TRACE(answer);
            start(
                QStringLiteral(R"("answer": "%1", "boundDevices": ["D4:3A:2C:10:00:01"])").arg(QLatin1String(answer)));
            const HostResponse settings = test::runTask(dataSource->write(HostRequest(0x02)));
            EXPECT_EQ(settings.bytes().toHex(' '), "02 00 c2 01 00 01 01");

            const HostDeviceState wanted(
                {9600, HostDeviceMode::lls, 3}, {Bda::fromMac("D4:3A:2C:30:00:03"), Bda::fromMac("D4:3A:2C:40:00:04")});
            const HostDeviceChange change = test::runTask(changeHostDeviceState(repository, wanted));
            EXPECT_TRUE(change.saved);
            EXPECT_EQ(change.readBack, wanted);
            // The first 0x02 is the read above. The change then saves the record (0x01), clears
            // the bound list (0x05), binds two sensors (0x03 twice) and reads settings and list
            // again (0x02, 0x06).
            EXPECT_EQ(gateway->commands(), (QList<int>{0x02, 0x01, 0x05, 0x03, 0x03, 0x02, 0x06}));
        }
    }

    TEST_F(HostBusTest, LateAnswerToAnAbandonedRequestIsNotTakenForTheNext)
    {
        struct Case {
            const char* name;
            SimulatedHostAnswerTiming next; // how the gateway answers the next request
        };
        // Both answer timings matter: with the answer reported ahead of the write's completion,
        // the data source must already be listening when it writes, yet still not pick up the old
        // answer.
        for (const Case& c :
            {Case{"next answered after its write response", SimulatedHostAnswerTiming::AfterWriteResponse},
                Case{"next answered with its write response", SimulatedHostAnswerTiming::WithWriteResponse}}) {
            SCOPED_TRACE(c.name);
            start();
            test::runTask(dataSource->write(HostRequest(0x06))); // opens the bus
            QObject listener;
            int notifications = 0;
            QObject::connect(central.get(), &BleCentral::valueReceived, &listener, [&] { ++notifications; });
            SimulatedFaults& faults = central->peripheral(kGateway)->faults();
            // time scale 0.01: the write completes after 200 ms and is answered 200 ms later, after its
            // 150 ms limit
            faults.responseDelayMs = 20000;
            EXPECT_THROW(test::runTask(dataSource->write(HostRequest(0x02))), host::WriteException);
            // the late answer comes in before the next request is written
            ASSERT_TRUE(test::spinUntil([&] { return notifications == 1; }, 2s));
            faults.responseDelayMs = 0;
            gateway->answerTiming = c.next;
            // The two commands differ, so had the late answer been taken, command() would be 0x02.
            EXPECT_EQ(test::runTask(dataSource->write(HostRequest(0x05))).command(), 0x05);
        }
    }

    TEST(FirstNotification, TakesTheFirstValueOfItsCharacteristicAfterArming)
    {
        // An empty scenario has no devices; the signals are emitted by hand, which fixes their
        // exact order.
        SimulatedBleCentral central{SimulatedScenario{}};
        const BleUuid service = BleUuid::parse(write_notify_gatt::kServiceUuid);
        const BleUuid characteristic = BleUuid::parse(write_notify_gatt::kCharacteristicUuid);
        FirstNotification first(central, kGateway, service, characteristic);
        Q_EMIT central.valueReceived(kGateway, service, characteristic, QByteArray("\x02", 1));
        first.arm();
        Q_EMIT central.valueReceived(
            QStringLiteral("11:22:33:44:55:66"), service, characteristic, QByteArray("\x03", 1));
        Q_EMIT central.valueReceived(kGateway, service, BleUuid::fromShort(0x2a29), QByteArray("\x04", 1));
        EXPECT_FALSE(first.value().has_value()) << "earlier values and other characteristics are not answers";
        // The first match settles the value: the empty one stays although a value with 0x06
        // follows directly.
        Q_EMIT central.valueReceived(kGateway, service, characteristic, QByteArray());
        Q_EMIT central.valueReceived(kGateway, service, characteristic, QByteArray("\x06", 1));
        ASSERT_TRUE(first.value().has_value());
        EXPECT_TRUE(first.value()->isEmpty()) << "an empty value is the answer too";

        // the link lost while waiting ends the wait; another device's link does not
        FirstNotification waiting(central, kGateway, service, characteristic);
        // received also fires when the link is lost, so code that waits on it must look at
        // linkLost() and not assume a value.
        int woken = 0;
        QObject::connect(&waiting, &FirstNotification::received, [&] { ++woken; });
        waiting.arm();
        Q_EMIT central.connectionStateChanged(QStringLiteral("11:22:33:44:55:66"), BleConnectionState::Disconnected);
        EXPECT_FALSE(waiting.linkLost());
        Q_EMIT central.connectionStateChanged(kGateway, BleConnectionState::Disconnected);
        EXPECT_TRUE(waiting.linkLost());
        EXPECT_EQ(woken, 1);
        EXPECT_FALSE(waiting.value().has_value());
    }

    TEST_F(HostBusTest, UnusableIdentifierIsDeviceNotFound)
    {
        start();
        // The key has five parts instead of six. The central and the gateway are the working ones
        // from start(), so the failure comes from the identifier alone, and it is told apart from
        // a failed connection.
        auto source
            = std::make_shared<HostDeviceDataSource>(DeviceKey{QStringLiteral("E0:6A:3D:00:00")}, central, kFast);
        const auto [type, message] = exceptionOf(source->write(HostRequest(0x02)));
        EXPECT_EQ(type, "DeviceNotFoundException");
        EXPECT_EQ(message,
            "Device 'DeviceKey(str: E0:6A:3D:00:00)' not found. Ensure it is properly connected and accessible.");
    }

    TEST_F(HostBusTest, LinkDownPassesTheRadioErrorUnchanged)
    {
        start();
        // Dropped before the first request, so the bus has not been opened. The BleError comes out
        // of the data source and the repository as it is, so callers must handle it beside the
        // host exceptions and failures.
        test::runTask(central->disconnect(kGateway));
        EXPECT_THROW(test::runTask(dataSource->write(HostRequest(0x02))), BleError);
        EXPECT_THROW(test::runTask(repository->fetchSettings()), BleError) << "not a host failure either";
    }

    TEST_F(HostBusTest, ChangingTheStateSendsSaveClearBindsAndRereads)
    {
        start(QStringLiteral(R"("boundDevices": ["D4:3A:2C:10:00:01", "", "D4:3A:2C:10:00:02"])"));
        EXPECT_EQ(test::runTask(fetchHostDeviceState(repository)).boundedDevices().size(), 2)
            << "the empty slot between the two is skipped";
        // Drops the requests of the fetch, so the indexes and commands below count from the start
        // of the change.
        gateway->requests.clear();

        const HostDeviceState wanted(
            {9600, HostDeviceMode::lls, 3}, {Bda::fromMac("D4:3A:2C:30:00:03"), Bda::fromMac("D4:3A:2C:40:00:04")});
        const HostDeviceChange change = test::runTask(changeHostDeviceState(repository, wanted));
        EXPECT_EQ(change.readBack, wanted);
        EXPECT_TRUE(change.saved);
        // Clearing comes before binding: the old sensors are removed first, so the list holds just
        // the wanted ones in the wanted order. The closing 0x02 and 0x06 produce readBack.
        EXPECT_EQ(gateway->commands(), (QList<int>{0x01, 0x05, 0x03, 0x03, 0x02, 0x06}));
        EXPECT_EQ(gateway->requests.at(0).toHex(' '), "01 80 25 00 00 00 03");
        // Index 2 is the first bind, after save and clear. The address goes out last byte first:
        // D4:3A:2C:30:00:03 becomes 03 00 30 2c 3a d4 behind the command 03.
        EXPECT_EQ(gateway->requests.at(2).toHex(' '), "03 03 00 30 2c 3a d4");
        EXPECT_EQ(gateway->boundMacs(), (QStringList{"D4:3A:2C:30:00:03", "D4:3A:2C:40:00:04"}));

        const HostDeviceState cleared = test::runTask(resetHostBoundedDevices(repository));
        EXPECT_TRUE(cleared.boundedDevices().isEmpty());
        EXPECT_EQ(cleared.settings(), wanted.settings());
    }

    TEST_F(HostBusTest, UnreadableSettingsAnswersAreNotHostFailures)
    {
        struct Case {
            const char* faults;
            const char* message;
        };
        // The record needs six data bytes: four for the rate, one for the mode, one for the slave
        // id. Five bytes are refused by length, a full record with mode byte 2 by its content.
        const Case cases[] = {
            {R"("settingsRecordLength": 5)", "Invalid settings data: insufficient data length"},
            {R"("modeByte": 2)", "Invalid settings data: mode byte 2 is not 0 (LLC) or 1 (ModBus)"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.faults);
            start(QStringLiteral(R"("faults": {%1})").arg(QLatin1String(c.faults)));
            // Goes through the repository, which maps exchange errors to HostDeviceFailure; a
            // format error has to come out in its own type, as the catch takes nothing else.
            try {
                test::runTask(repository->fetchSettings());
                ADD_FAILURE() << "accepted";
            } catch (const HostResponseFormatError& error) {
                EXPECT_STREQ(error.what(), c.message);
            }
        }
    }

    TEST_F(HostBusTest, RebootIsAnsweredThenTheLinkDrops)
    {
        start();
        // Returning without an exception shows that the answer came first. The drop follows on its
        // own, so the test waits up to 2 s for it.
        test::runTask(repository->rebootDevice());
        EXPECT_EQ(gateway->reboots, 1);
        EXPECT_TRUE(test::spinUntil([&] { return !central->isConnected(kGateway); }, 2s));
    }

    // The protocol has no refusal answer: a request the gateway does not carry out is answered as any
    // other and changes nothing.
    TEST_F(HostBusTest, GatewayAnswersRequestsItDoesNotCarryOutAndKeepsWhatItHeld)
    {
        // request holds the raw bytes, command first. settings and bound are what the gateway must
        // hold afterwards, changed or not, since its answer does not tell.
        struct Case {
            const char* name;
            const char* options;
            QByteArray request;
            const char* settings; // the record read back
            QStringList bound; // the sensors read back
        };
        const QByteArray bind2 = QByteArray(1, 0x03) + Bda::fromMac("D4:3A:2C:10:00:02").toWire();
        // A refused record is refused whole: 90 d0 03 00 is 250000, and slave id 04 stays although
        // 07 was asked. With the rate list [1200], 9600 is turned down while b0 04 00 00, which is
        // 1200, is taken. The held rate need not be in that list: after the refusal it is still
        // 115200.
        const Case cases[] = {
            {"bind with every slot taken", R"("slots": 1, "boundDevices": ["D4:3A:2C:10:00:01"])", bind2,
                "00 c2 01 00 01 01", {"D4:3A:2C:10:00:01"}},
            {"bind into a free slot", R"("slots": 2, "boundDevices": ["D4:3A:2C:10:00:01"])", bind2,
                "00 c2 01 00 01 01", {"D4:3A:2C:10:00:01", "D4:3A:2C:10:00:02"}},
            {"baud rate it does not support", R"("slaveId": 4)", QByteArray::fromHex("01 90d00300 00 07"),
                "00 c2 01 00 01 04", {}},
            {"mode byte out of range", R"("slaveId": 4)", QByteArray::fromHex("01 80250000 02 07"), "00 c2 01 00 01 04",
                {}},
            {"supported baud rate", R"("slaveId": 4)", QByteArray::fromHex("01 80250000 00 07"), "80 25 00 00 00 07",
                {}},
            {"rate from its own list", R"("baudRates": [1200])", QByteArray::fromHex("01 b0040000 01 02"),
                "b0 04 00 00 01 02", {}},
            {"rate left out of its own list", R"("baudRates": [1200])", QByteArray::fromHex("01 80250000 01 02"),
                "00 c2 01 00 01 01", {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            start(QString::fromLatin1(c.options));
            const HostRequest request(std::uint8_t(c.request.at(0)), c.request.mid(1));
            const HostResponse answer = test::runTask(dataSource->write(request));
            EXPECT_EQ(answer.bytes(), c.request.left(1)) << "the same plain answer either way";
            EXPECT_EQ(test::runTask(dataSource->write(HostRequest(0x02))).data().toHex(' '), c.settings);
            EXPECT_EQ(gateway->boundMacs(), c.bound);
        }
    }

    // The gateway refuses part of a change: the change is answered throughout and only the state read
    // back shows what it kept.
    // "baudRate mode slaveId notBound:N notAsked:N order slotsFull", the parts that are set
    QString differenceText(const HostDeviceStateDifference& d)
    {
        // The parts come in this fixed order, joined by blanks, so one string pins the flags and
        // counts at once. Equal states give an empty string; one sensor left out by a full gateway
        // gives "notBound:1 slotsFull".
        QStringList parts;
        if (d.baudRate)
            parts << QStringLiteral("baudRate");
        if (d.mode)
            parts << QStringLiteral("mode");
        if (d.slaveId)
            parts << QStringLiteral("slaveId");
        if (!d.notBound.isEmpty())
            parts << QStringLiteral("notBound:%1").arg(d.notBound.size());
        if (!d.notAsked.isEmpty())
            parts << QStringLiteral("notAsked:%1").arg(d.notAsked.size());
        if (d.order)
            parts << QStringLiteral("order");
        if (d.slotsFull)
            parts << QStringLiteral("slotsFull");
        return parts.join(u' ');
    }

    TEST_F(HostBusTest, ChangeIsSavedOnlyWhenTheStateReadBackHoldsIt)
    {
        const Bda a = Bda::fromMac("D4:3A:2C:10:00:01");
        const Bda b = Bda::fromMac("D4:3A:2C:10:00:02");
        const Bda c3 = Bda::fromMac("D4:3A:2C:10:00:03");
        struct Case {
            const char* name;
            const char* options;
            HostDeviceState wanted;
            HostDeviceState readBack;
            const char* difference;
        };
        // With two slots and c3, b, a asked, the first two are bound and a is left out. In the
        // last row 250000 is refused, so the old rate, mode and slave id stay together, yet sensor
        // a is bound: a refused record does not stop the requests after it.
        const Case cases[] = {
            {"all taken", R"("slots": 2)", HostDeviceState({9600, HostDeviceMode::lls, 3}, {b, a}),
                HostDeviceState({9600, HostDeviceMode::lls, 3}, {b, a}), ""},
            {"more sensors than slots", R"("slots": 2)", HostDeviceState({9600, HostDeviceMode::lls, 3}, {c3, b, a}),
                HostDeviceState({9600, HostDeviceMode::lls, 3}, {c3, b}), "notBound:1 slotsFull"},
            {"baud rate it does not support", R"("slaveId": 5)", HostDeviceState({250000, HostDeviceMode::lls, 3}, {a}),
                HostDeviceState({115200, HostDeviceMode::modbus, 5}, {a}), "baudRate mode slaveId"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            start(QString::fromLatin1(c.options));
            const HostDeviceChange change = test::runTask(changeHostDeviceState(repository, c.wanted));
            EXPECT_EQ(change.readBack, c.readBack);
            // A change kept only in part does not throw, so a caller has to check saved; readBack
            // holds what the gateway really has.
            EXPECT_EQ(change.saved, c.wanted == c.readBack);
            EXPECT_EQ(differenceText(differenceBetween(c.wanted, change.readBack)), QString::fromLatin1(c.difference));
        }
    }

    // What differs between what was asked and what a gateway holds; a prefix of the asked sensors
    // and nothing after is how a full gateway shows.
    TEST(HostDeviceStateDifference, NamesEachSettingAndTheSensorsThatDiffer)
    {
        const Bda a = Bda::fromMac("D4:3A:2C:10:00:01");
        const Bda b = Bda::fromMac("D4:3A:2C:10:00:02");
        const HostDeviceSettings settings{9600, HostDeviceMode::lls, 3};
        // With a, b asked, holding just a is a prefix and counts as full, holding just b is not,
        // and holding nothing reports two missing without slotsFull. A swapped pair is reported as
        // order alone.
        const struct {
            QList<Bda> asked;
            QList<Bda> held;
            const char* difference;
        } cases[] = {
            {{a, b}, {a, b}, ""},
            {{a, b}, {b, a}, "order"},
            {{a}, {a, b}, "notAsked:1"},
            {{a, b}, {}, "notBound:2"},
            {{a, b}, {b}, "notBound:1"},
            {{a, b}, {a}, "notBound:1 slotsFull"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.difference);
            EXPECT_EQ(differenceText(differenceBetween(HostDeviceState(settings, c.asked), HostDeviceState(settings, c.held))),
                QString::fromLatin1(c.difference));
        }
    }

    // A data source that fails every request with the exception it is given.
    class ThrowingDataSource final : public IHostDataSource {
    public:
        explicit ThrowingDataSource(std::function<void()> fail)
            : m_fail(std::move(fail))
        {
        }
        QCoro::Task<> connect() override { co_return; }
        // Records the request before failing, so a test can see what was asked although the call
        // threw. The co_return makes this a coroutine, so the exception is kept in the task and
        // thrown when it is awaited, not at the call.
        QCoro::Task<HostResponse> write(HostRequest request) override
        {
            requests << request.toString();
            m_fail();
            co_return HostResponse(0, {});
        }
        QStringList requests;

    private:
        std::function<void()> m_fail;
    };

    TEST(HostRepository, MapsEachDataSourceExceptionToItsFailure)
    {
        const DeviceKey key{QStringLiteral("E0:6A:3D:00:00:01")};
        struct Case {
            const char* name;
            std::function<void()> fail;
            const char* failure;
            const char* message;
        };
        // Two exceptions, failed connection and unknown device, end in the same failure. The
        // request named in the messages is the one fetchSettings() sends, 0x02 without data.
        const Case cases[] = {
            {"write", [] { throw host::WriteException("WriteTimeoutFailure: Timeout waiting for response"); },
                "WriteFailure", "Failed to write request: HostRequest(command: 0x02, data: none)"},
            {"connection", [key] { throw host::ConnectionFailedException(key); }, "IncorrectHostDevice",
                "Host device incorrect or not found"},
            {"not found", [key] { throw host::DeviceNotFoundException(key); }, "IncorrectHostDevice",
                "Host device incorrect or not found"},
            {"empty", [] { throw host::IncorrectHostResponse(); }, "IncorrectResponse",
                "Incorrect response to request: HostRequest(command: 0x02, data: none)"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            LogCapture capture;
            auto source = std::make_shared<ThrowingDataSource>(c.fail);
            HostDeviceDataBusRepository repository(source);
            try {
                test::runTask(repository.fetchSettings());
                ADD_FAILURE() << "no failure";
            } catch (const HostDeviceFailure& failure) {
                EXPECT_EQ(failure.className(), QString::fromLatin1(c.failure));
                EXPECT_EQ(failure.message(), QString::fromLatin1(c.message));
            }
            EXPECT_EQ(capture.logged.size(), 1) << "the exception is logged before it is replaced";
        }

        // A radio error is outside the mapping and keeps its type. The request still reached the
        // data source, with the address bytes in reverse.
        auto source = std::make_shared<ThrowingDataSource>([] { throw BleError("write", 0x3A, "demo radio", "down"); });
        HostDeviceDataBusRepository repository(source);
        EXPECT_THROW(test::runTask(repository.boundDevice(Bda::fromMac("11:22:33:44:55:66"))), BleError);
        EXPECT_EQ(source->requests, QStringList{"HostRequest(command: 0x03, data: 66 55 44 33 22 11)"});
    }

    TEST(HostDataSource, ProcessResponseRefusesAnswersWithoutBytes)
    {
        // a well-formed response always holds its command byte
        EXPECT_EQ(HostDeviceDataSource::processResponse(HostResponse(0x06, QByteArray("\x01\x02", 2))).bytes().toHex(),
            "060102");
        // split() reports empty input as no value, so code calling it has to test the result
        // before using it.
        EXPECT_FALSE(HostResponse::split({}).has_value());
    }

} // namespace
} // namespace korvane
