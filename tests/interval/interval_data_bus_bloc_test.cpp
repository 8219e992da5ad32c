#include "base/async/timeout.h"
#include "app/common/errors/error_handlers.h"
#include "app/features/device/data/scanner/local_bluetooth_scanner.h"
#include "app/features/sensor_device_data_bus/data/interval_data_bus_repository.h"
#include "app/features/sensor_device_data_bus/domain/interval_data_bus_failures.h"
#include "app/features/sensor_device_data_bus/presentation/interval_data_bus_bloc.h"
#include "platform/ble/heard_device.h"
#include "platform/ble/simulated/simulated_ble_central.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

    using namespace std::chrono_literals;

    const QString kSensor = QStringLiteral("D4:3A:2C:10:00:01");
    // the radio's own read limit lies well beyond the state machine's, so a silent read meets the latter
    const IntervalDataBusTiming kFastBus{1ms, 2000ms, 1ms, 2000ms, 5000ms};
    const IntervalDataBusBlocTiming kFastBloc{500ms};

    // Keeps the failures handed to the failure handler while it lives.
    class FailureLog {
    public:
        FailureLog()
        {
            FailureHandler::instance().setLogWriter([this](const QString& text, TimePoint) { lines << text; });
        }
        ~FailureLog() { FailureHandler::instance().setLogWriter(prettyLogWriter(lcFailures())); }
        QStringList lines;
    };

    // The bloc over the interval data bus of one demo sensor whose link is up.
    class IntervalBlocTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            central = std::make_shared<SimulatedBleCentral>(SimulatedScenario::fromJson(QStringLiteral(
                R"({"timeScale": 0.01, "devices": [{"id": "%1", "advertisingIntervalMs": 100,
                "packets": [{"manufacturerData": [{"company": 65535, "korvane": {"hw": 1}}]}],
                "profiles": [{"name": "sensor-interval", "intervalS": 42}]}]})")
                                                                                            .arg(kSensor)
                                                                                            .toUtf8()));
            auto scanner = std::make_shared<LocalBluetoothScanner>(central);
            // the stack connects only to a device it has heard
            ASSERT_TRUE(test::runTask(scanUntilHeard(*central, kSensor, std::chrono::seconds(2), *systemClock())));
            test::runTask(central->connect(kSensor));
            auto repository
                = std::make_shared<IntervalDataBusRepository>(DeviceKey{kSensor}, central, scanner, kFastBus);
            bloc = std::make_shared<IntervalDataBusBloc>(repository, kFastBloc);
            states = std::make_shared<QStringList>();
            subscription = bloc->listen([list = states](const IntervalDataBusState& state) {
                if (const auto* loaded = std::get_if<IntervalDataBusLoaded>(&state)) {
                    list->append((loaded->written ? QStringLiteral("Written(%1)") : QStringLiteral("Loaded(%1)"))
                                     .arg(loaded->interval));
                } else if (const auto* error = std::get_if<IntervalDataBusError>(&state)) {
                    list->append((error->write ? QStringLiteral("WriteError(%1)") : QStringLiteral("Error(%1)"))
                                     .arg(error->message));
                } else {
                    list->append(stateName(state));
                }
            });
        }

        // Sends the event and waits until its handler has published its last state.
        void handle(IntervalDataBusEvent event)
        {
            const auto before = states->size();
            bloc->add(std::move(event));
            test::spinUntil([&] { return states->size() >= before + 2; });
        }

        std::shared_ptr<SimulatedBleCentral> central;
        std::shared_ptr<IntervalDataBusBloc> bloc;
        std::shared_ptr<QStringList> states;
        Subscription subscription;
    };

    TEST_F(IntervalBlocTest, ReadsAndWritesThroughFetching)
    {
        EXPECT_EQ(stateName(bloc->state()), "IntervalDataBusInitialState");
        handle(ReadIntervalEvent{});
        handle(WriteIntervalEvent{255});
        handle(WriteIntervalEvent{256 + 7}); // the device keeps the low eight bits
        // a write ends with what the device holds, read back: only that confirms the write
        EXPECT_EQ(*states,
            (QStringList{"IntervalDataBusFetching", "Loaded(42)", "IntervalDataBusFetching", "Written(255)",
                "IntervalDataBusFetching", "Written(7)"}));
    }

    // A write the sensor refuses ends in the error of a write: the page then says the new interval
    // was not taken, and reading again shows the one the sensor holds.
    TEST_F(IntervalBlocTest, ARefusedWriteEndsInAWriteErrorAndTheSensorKeepsItsInterval)
    {
        handle(ReadIntervalEvent{});
        central->peripheral(kSensor)->faults().writeErrors = 1;
        handle(WriteIntervalEvent{30});
        ASSERT_EQ(states->size(), 4);
        EXPECT_TRUE(states->at(3).startsWith(QStringLiteral("WriteError("))) << states->at(3).toStdString();
        handle(ReadIntervalEvent{});
        EXPECT_EQ(states->last(), QStringLiteral("Loaded(42)"));
    }

    TEST_F(IntervalBlocTest, FailuresAreReportedAndShown)
    {
        FailureLog log;
        test::runTask(central->disconnect(kSensor));
        handle(ReadIntervalEvent{});
        ASSERT_EQ(states->size(), 2);
        EXPECT_TRUE(states->at(1).startsWith("Error(BlePeripheral not found in scan cache: mac=" + kSensor))
            << states->at(1).toStdString();
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines.at(0).startsWith("IntervalDataBusDeviceNotFound")) << log.lines.at(0).toStdString();
    }

    TEST_F(IntervalBlocTest, SilentReadEndsInTheTimeoutFailureAndRetryReadsAgain)
    {
        FailureLog log;
        central->peripheral(kSensor)->faults().silentReads = true;
        handle(ReadIntervalEvent{});
        EXPECT_EQ(states->last(), "Error(" + IntervalDataBusBloc::timeoutText() + ")");
        ASSERT_FALSE(log.lines.isEmpty());
        EXPECT_TRUE(log.lines.last().startsWith("IntervalDataBusTimeoutFailure")) << log.lines.last().toStdString();

        central->peripheral(kSensor)->faults().silentReads = false;
        handle(ReadIntervalEvent{});
        EXPECT_EQ(states->last(), "Loaded(42)");
        // the radio read abandoned above still waits on the silent device: dropping the link ends it
        test::runTask(central->disconnect(kSensor));
    }

} // namespace
} // namespace korvane
