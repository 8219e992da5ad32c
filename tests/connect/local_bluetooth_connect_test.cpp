#include "app/features/connect/data/bluetooth_connect_exceptions.h"
#include "app/features/connect/data/bluetooth_connect_repository.h"
#include "app/features/connect/data/local_bluetooth_connect.h"
#include "app/features/connect/domain/device_connection_failures.h"
#include "app/features/device/data/scanner/local_bluetooth_scanner.h"
#include "platform/ble/simulated/simulated_ble_central.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

    using namespace std::chrono_literals;

    const QString kConnectSensor = QStringLiteral("D4:3A:2C:10:00:01");

    // Everything runs 100 times faster than in production: a 20 s connect limit is 200 ms here.
    constexpr double kScale = 0.01;

    SimulatedScenario scenario(const QString& extra = {})
    {
        return SimulatedScenario::fromJson(QStringLiteral(R"({"timeScale": %1, "devices": [{"id": "%2", "name": "TH-1",
        "advertisingIntervalMs": 100, %3
        "packets": [{"type": "advertisement", "manufacturerData": [{"company": 65535, "korvane": {"hw": 1}}]}]}]})")
                                               .arg(kScale)
                                               .arg(kConnectSensor, extra)
                                               .toUtf8());
    }

    // A scanner that records what the connection manager asks of it.
    class RecordingScanner : public DeviceScanner {
    public:
        explicit RecordingScanner(std::shared_ptr<BleCentral> central)
            : m_central(std::move(central))
        {
        }
        std::shared_ptr<ScanSnapshotStream> startScan() override { return {}; }
        QCoro::Task<> stopScanning() override { co_return; }
        void clearCache() override {}
        std::optional<BleScanResult> findScanResult(const QString&) const override { return std::nullopt; }
        QCoro::Task<> pauseRadio() override
        {
            calls.append(QStringLiteral("pause"));
            if (onPause)
                onPause();
            if (m_central->isScanning())
                co_await m_central->stopScan();
        }
        QCoro::Task<> resumeScanning() override
        {
            calls.append(QStringLiteral("resume"));
            if (failResume)
                throw std::runtime_error("radio busy");
            if (!m_central->isScanning())
                co_await m_central->startScan();
        }
        QStringList calls;
        bool failResume = false;
        std::function<void()> onPause;

    private:
        std::shared_ptr<BleCentral> m_central;
    };

    class ConnectionManagerTest : public ::testing::Test {
    protected:
        void SetUp() override { start(); }

        void start(const QString& extraDeviceJson = {})
        {
            central = std::make_shared<SimulatedBleCentral>(scenario(extraDeviceJson));
            scanner = std::make_shared<RecordingScanner>(central);
            // three tries that each run into the connect limit take longer than the whole-connect
            // limit (as in production); here the whole limit is widened so that every try is seen
            auto timing = LocalBluetoothConnectTiming{}.scaled(kScale);
            timing.wholeConnect = std::chrono::seconds(5);
            manager = std::make_shared<LocalBluetoothConnect>(central, scanner, timing);
        }

        SimulatedFaults& faults() { return central->peripheral(kConnectSensor)->faults(); }

        // Runs a connect and gives the reason text of its failure (empty on success).
        QString connectReasons()
        {
            try {
                test::runTask(manager->connect(kConnectSensor));
                return {};
            } catch (const FailedConnectToDevice& error) {
                return error.message();
            }
        }

        std::shared_ptr<SimulatedBleCentral> central;
        std::shared_ptr<RecordingScanner> scanner;
        std::shared_ptr<LocalBluetoothConnect> manager;
    };

    TEST_F(ConnectionManagerTest, ConnectsLeavesTheScannerPausedAndDisconnectResumesIt)
    {
        EXPECT_EQ(connectReasons(), QString());
        EXPECT_TRUE(central->isConnected(kConnectSensor));
        EXPECT_EQ(scanner->calls.last(), "pause") << scanner->calls.join(u',').toStdString();
        EXPECT_FALSE(manager->isConnecting());

        test::runTask(manager->disconnect(kConnectSensor));
        EXPECT_FALSE(central->isConnected(kConnectSensor));
        EXPECT_EQ(scanner->calls.last(), "resume");
    }

    TEST_F(ConnectionManagerTest, ReasonLinesOfFailedAttemptsInOrder)
    {
        struct Case {
            const char* name;
            std::function<void(SimulatedFaults&)> script;
            QStringList expectedPrefixes;
        };
        const std::vector<Case> cases{
            {"library error on every attempt", [](SimulatedFaults& f) { f.connectFailures = 3; },
                {"попытка 1: BleError connect: code=", "попытка 2: BleError connect: code=",
                    "попытка 3: BleError connect: code="}},
            {"success reported without a link", [](SimulatedFaults& f) { f.connectsWithoutLink = 3; },
                {"попытка 1: connect() завершился, но isConnected=false",
                    "попытка 2: connect() завершился, но isConnected=false",
                    "попытка 3: connect() завершился, но isConnected=false"}},
            {"device never answers", [](SimulatedFaults& f) { f.silentConnects = 3; },
                {"попытка 1: timeout connect: ", "попытка 2: timeout connect: ", "попытка 3: timeout connect: "}},
            {"first two fail, third connects", [](SimulatedFaults& f) { f.connectFailures = 2; }, {}},
        };
        for (const auto& c : cases) {
            SetUp();
            c.script(faults());
            const QString reasons = connectReasons();
            const QStringList lines = reasons.isEmpty() ? QStringList() : reasons.split(u'\n');
            ASSERT_EQ(lines.size(), c.expectedPrefixes.size()) << c.name << ": " << reasons.toStdString();
            for (int i = 0; i < lines.size(); ++i) {
                EXPECT_TRUE(lines[i].startsWith(c.expectedPrefixes[i])) << c.name << ": " << lines[i].toStdString();
            }
            EXPECT_EQ(central->isConnected(kConnectSensor), lines.isEmpty()) << c.name;
            EXPECT_EQ(scanner->calls.last(), lines.isEmpty() ? "pause" : "resume") << c.name;
        }
    }

    TEST_F(ConnectionManagerTest, LibraryErrorLineCarriesOperationCodePlatformAndText)
    {
        faults().connectFailures = 3;
        const QString first = connectReasons().split(u'\n').first();
        EXPECT_TRUE(first.contains(QStringLiteral(", platform=demo radio, "))) << first.toStdString();
    }

    // A radio whose state table still says "connected" for a link that is gone, until the next
    // connect (as a system GATT cache can).
    class StaleStateCentral : public SimulatedBleCentral {
    public:
        using SimulatedBleCentral::SimulatedBleCentral;
        BleConnectionState connectionState(const QString& id) const override
        {
            return reportStale ? BleConnectionState::Connected : SimulatedBleCentral::connectionState(id);
        }
        QCoro::Task<> connect(const QString& id, Millis timeout) override
        {
            reportStale = false;
            co_await SimulatedBleCentral::connect(id, timeout);
        }
        bool reportStale = false;
    };

    TEST_F(ConnectionManagerTest, StaleLinkIsToldApartFromAMissingLink)
    {
        auto stale = std::make_shared<StaleStateCentral>(scenario());
        central = stale;
        scanner = std::make_shared<RecordingScanner>(central);
        auto timing = LocalBluetoothConnectTiming{}.scaled(kScale);
        timing.wholeConnect = std::chrono::seconds(5);
        manager = std::make_shared<LocalBluetoothConnect>(central, scanner, timing);
        faults().connectsWithoutLink = 3;
        int pauses = 0;
        // the state table claims a link just before the first try only
        scanner->onPause = [&] { stale->reportStale = (++pauses == 1); };
        const QStringList lines = connectReasons().split(u'\n');
        ASSERT_EQ(lines.size(), 3) << lines.join(u'|').toStdString();
        EXPECT_EQ(lines[0], "попытка 1: connect() вернул успех без нового линка (stale GATT)");
        EXPECT_EQ(lines[1], "попытка 2: connect() завершился, но isConnected=false");
    }

    TEST_F(ConnectionManagerTest, PrimingFailureDoesNotEndTheAttempt)
    {
        scanner->failResume = true;
        const QString reasons = connectReasons();
        EXPECT_EQ(reasons, QString());
        EXPECT_TRUE(central->isConnected(kConnectSensor)) << "the GATT connect is still tried";
    }

    TEST_F(ConnectionManagerTest, PrimingFailureIsAReasonLineWhenTheTryFailsToo)
    {
        scanner->failResume = true;
        faults().connectFailures = 3;
        const QStringList lines = connectReasons().split(u'\n');
        ASSERT_EQ(lines.size(), 6);
        EXPECT_EQ(lines[0], "попытка 1: скан не стартовал: radio busy");
        EXPECT_TRUE(lines[1].startsWith("попытка 1: BleError"));
    }

    TEST_F(ConnectionManagerTest, ASecondConnectWhileOneRunsIsRefused)
    {
        auto first = manager->connect(kConnectSensor);
        EXPECT_TRUE(manager->isConnecting());
        EXPECT_THROW(test::runTask(manager->connect(kConnectSensor)), ConcurentBluetoothConnection);
        test::runTask(std::move(first));
        EXPECT_TRUE(central->isConnected(kConnectSensor));
    }

    // Interrupts at the named points: the running connect stops with the matching reason line.
    TEST_F(ConnectionManagerTest, InterruptsAtEachCheckPoint)
    {
        struct Case {
            const char* name;
            std::chrono::milliseconds after; // real time after the start of connect
            const char* expected;
        };
        // timeline at scale 0.01: hard disconnect ~6 ms, prime dwell 20 ms, pause + settle 4 ms,
        // GATT connect (simulated latency 400 ms * 0.01 = 4 ms)
        const std::vector<Case> cases{
            {"before the attempts", 0ms, "подключение прервано до начала попыток"},
            {"during priming", 1ms, "попытка 1: прервано после скана"},
        };
        for (const auto& c : cases) {
            SetUp();
            auto running = manager->connect(kConnectSensor);
            if (c.after.count() > 0) {
                // priming has begun once the manager asks the scanner to resume
                ASSERT_TRUE(test::spinUntil([&] { return scanner->calls.contains(QStringLiteral("resume")); }));
            }
            manager->interruptConnection();
            QString reasons;
            try {
                test::runTask(std::move(running));
            } catch (const FailedConnectToDevice& error) {
                reasons = error.message();
            }
            EXPECT_EQ(reasons, QString::fromUtf8(c.expected)) << c.name;
            EXPECT_FALSE(central->isConnected(kConnectSensor)) << c.name;
            EXPECT_EQ(scanner->calls.last(), "resume") << c.name;
        }
    }

    TEST_F(ConnectionManagerTest, InterruptAfterTheGattConnectTearsTheNewLinkDown)
    {
        // the page is left at the moment the link comes up
        QObject::connect(central.get(), &BleCentral::connectionStateChanged, central.get(),
            [this](const QString&, BleConnectionState state) {
                if (state == BleConnectionState::Connected)
                    manager->interruptConnection();
            });
        const QStringList lines = connectReasons().split(u'\n');
        ASSERT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();
        EXPECT_EQ(lines[0], "попытка 1: прервано после connect()");
        EXPECT_EQ(lines[1], "попытка 2: прервано") << "the sequence stops at the next attempt's first check";
        EXPECT_FALSE(central->isConnected(kConnectSensor));
    }

    TEST_F(ConnectionManagerTest, NoPauseAfterTheLastAttemptOrWhenInterrupted)
    {
        // The pause between attempts is an hour here: a connect that ends at all did not pause.
        auto timing = LocalBluetoothConnectTiming{}.scaled(kScale);
        timing.betweenAttempts = std::chrono::hours(1);

        // after the last attempt
        timing.attempts = 1;
        manager = std::make_shared<LocalBluetoothConnect>(central, scanner, timing);
        faults().connectFailures = 1;
        EXPECT_TRUE(connectReasons().startsWith("попытка 1: BleError"));

        // after an interrupted attempt
        SetUp();
        timing.attempts = 3;
        manager = std::make_shared<LocalBluetoothConnect>(central, scanner, timing);
        faults().connectFailures = 3;
        int pauses = 0;
        scanner->onPause = [&] { ++pauses; };
        auto running = manager->connect(kConnectSensor);
        // interrupt once the first try has failed (the radio is resumed when the link is torn down)
        ASSERT_TRUE(test::spinUntil(
            [&] { return pauses == 1 && !central->isConnected(kConnectSensor) && faults().connectFailures == 2; }));
        manager->interruptConnection();
        QString reasons;
        try {
            test::runTask(std::move(running));
        } catch (const FailedConnectToDevice& error) {
            reasons = error.message();
        }
        EXPECT_TRUE(reasons.startsWith("попытка 1: BleError")) << reasons.toStdString();
    }

    TEST_F(ConnectionManagerTest, WholeConnectLimitFailsWithItsTextAndTheAbandonedBodyStops)
    {
        LocalBluetoothConnectTiming timing = LocalBluetoothConnectTiming{}.scaled(kScale);
        timing.wholeConnect = 30ms;
        // the clock stands still, so the priming dwell outlasts the whole limit
        manager = std::make_shared<LocalBluetoothConnect>(central, scanner, timing, std::make_shared<ManualClock>());
        EXPECT_EQ(connectReasons(), LocalBluetoothConnect::kWholeConnectTimeoutText());
        EXPECT_FALSE(manager->isConnecting());
        // the abandoned body notices at its next check that its call has ended; once it has ended it
        // no longer holds the manager, and it never went on to pause the radio or connect
        ASSERT_TRUE(test::spinUntil([&] { return manager.use_count() == 1; }));
        EXPECT_FALSE(scanner->calls.contains(QStringLiteral("pause"))) << scanner->calls.join(u',').toStdString();
        EXPECT_FALSE(central->isConnected(kConnectSensor));
    }

    // The priming dwell ends by the manager's clock: an hour-long dwell holds the manager while the
    // clock stands still and lets it go on once the clock has moved past it.
    TEST_F(ConnectionManagerTest, PrimingDwellEndsByTheClock)
    {
        auto clock = std::make_shared<ManualClock>();
        auto timing = LocalBluetoothConnectTiming{}.scaled(kScale);
        timing.primeDwell = std::chrono::hours(1);
        timing.wholeConnect = std::chrono::seconds(20);
        manager = std::make_shared<LocalBluetoothConnect>(central, scanner, timing, clock);
        auto running = manager->connect(kConnectSensor);
        ASSERT_TRUE(test::spinUntil(
            [&] { return scanner->calls.contains(QStringLiteral("resume")) && central->isScanning(); }));
        test::drainEvents();
        EXPECT_FALSE(scanner->calls.contains(QStringLiteral("pause"))) << scanner->calls.join(u',').toStdString();

        ASSERT_TRUE(test::spinUntil([&] {
            clock->advance(timing.primeDwell);
            return scanner->calls.contains(QStringLiteral("pause"));
        }));
        test::runTask(std::move(running));
        EXPECT_TRUE(central->isConnected(kConnectSensor));
        EXPECT_EQ(scanner->calls.last(), "pause");
    }

    TEST_F(ConnectionManagerTest, RepositoryMapsExceptionsToFailuresAndDisconnectOnlyInterruptsARunningConnect)
    {
        auto repository = std::make_shared<BluetoothConnectRepository>(manager);
        faults().connectFailures = 3;
        try {
            test::runTask(repository->connect(DeviceKey{kConnectSensor}));
            FAIL() << "expected a failure";
        } catch (const DeviceFailedConnectionFailure& failure) {
            EXPECT_TRUE(failure.message().startsWith("Failed to connect to device " + kConnectSensor + "\nпопытка 1: "))
                << failure.message().toStdString();
        }

        SetUp();
        repository = std::make_shared<BluetoothConnectRepository>(manager);
        auto running = repository->connect(DeviceKey{kConnectSensor});
        EXPECT_THROW(test::runTask(repository->connect(DeviceKey{kConnectSensor})), DeviceConcurentConnectionFailure);
        test::runTask(repository->disconnect(DeviceKey{kConnectSensor}));
        EXPECT_FALSE(manager->isConnecting()) << "disconnect during connect only interrupts";
        try {
            test::runTask(std::move(running));
            FAIL() << "the interrupted connect fails";
        } catch (const DeviceFailedConnectionFailure& failure) {
            EXPECT_TRUE(failure.message().contains(QStringLiteral("прерван"))) << failure.message().toStdString();
        }
    }

} // namespace
} // namespace korvane

namespace korvane {
namespace {

    // BlueZ connects only to a device it has heard. A device that starts advertising only after the
    // priming scan (a device whose address just changed, a program started cold) is waited for; one
    // that never shows up fails every attempt with the stack's refusal.
    TEST_F(ConnectionManagerTest, ScansOnUntilTheStackHasHeardTheDevice)
    {
        struct Case {
            const char* name;
            const char* device; // extra JSON of the device
            QString expected; // reason lines, empty when the connect succeeds
        };
        const QString refused = QStringLiteral("Remote device cannot be found");
        const std::vector<Case> cases{
            // in range only 60 ms after the start, after the 20 ms priming dwell
            {"heard after priming", R"("appearAtMs": 6000,)", {}},
            {"never heard", R"("appearAtMs": 100000000,)", refused},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            start(QString::fromLatin1(c.device));
            auto timing = LocalBluetoothConnectTiming{}.scaled(kScale);
            timing.attempts = 1;
            timing.wholeConnect = std::chrono::seconds(5);
            timing.hearDevice = std::chrono::seconds(1);
            manager = std::make_shared<LocalBluetoothConnect>(central, scanner, timing);
            const QString reasons = connectReasons();
            if (c.expected.isEmpty()) {
                EXPECT_EQ(reasons, QString());
                EXPECT_TRUE(central->isConnected(kConnectSensor));
            } else {
                EXPECT_TRUE(reasons.startsWith(QStringLiteral("попытка 1: BleError connect: ")))
                    << reasons.toStdString();
                EXPECT_TRUE(reasons.endsWith(c.expected)) << reasons.toStdString();
            }
        }
    }

    // A connect left while its device stays silent goes on in the background until its GATT connect
    // gives up. When it ends while a newer connect runs, it must leave that call alone: the newer call
    // is still "connecting" (so leaving again interrupts it) and scanning resumes once, after it.
    TEST_F(ConnectionManagerTest, AnInterruptedConnectEndingLateLeavesTheNewerCallAlone)
    {
        start(QStringLiteral(R"("faults": {"silentConnects": 1},)"));
        auto repository = std::make_shared<BluetoothConnectRepository>(manager);
        const DeviceKey key{kConnectSensor};
        const auto resumes
            = [this](qsizetype from) { return scanner->calls.mid(from).count(QStringLiteral("resume")); };

        auto first = repository->connect(key);
        // the first call waits on the silent device
        ASSERT_TRUE(test::spinUntil([&] { return scanner->calls.contains(QStringLiteral("pause")); }));
        test::runTask(repository->disconnect(key));

        auto second = repository->connect(key);
        ASSERT_TRUE(manager->isConnecting());
        // once the second call primes the radio, the device restarts: the first call's connect ends
        // (the link it waited for is gone), and the new device stays silent for the second call
        const qsizetype primed = scanner->calls.size();
        ASSERT_TRUE(test::spinUntil([&] { return resumes(primed) == 1; }));
        SimulatedDeviceConfig restarted = central->peripheral(kConnectSensor)->config();
        restarted.faults.silentConnects = 1;
        const qsizetype restart = scanner->calls.size();
        central->addPeripheral(restarted);
        EXPECT_THROW(test::runTask(std::move(first)), DeviceFailedConnectionFailure);

        EXPECT_TRUE(manager->isConnecting()) << "the second call still runs";
        EXPECT_EQ(resumes(restart), 0) << "no scanning resumed under the second call";
        test::runTask(repository->disconnect(key));
        EXPECT_FALSE(manager->isConnecting());
        try {
            test::runTask(std::move(second));
            FAIL() << "the second call was interrupted";
        } catch (const DeviceFailedConnectionFailure& failure) {
            EXPECT_TRUE(failure.message().contains(QStringLiteral("прерван"))) << failure.message().toStdString();
        }
        EXPECT_EQ(resumes(restart), 1) << scanner->calls.mid(restart).join(u',').toStdString();
        EXPECT_EQ(scanner->calls.last(), "resume");
    }

} // namespace
} // namespace korvane
