/*
 * Runs the host settings bloc against an in-memory gateway and compares what the gateway was
 * asked, which states came out and which failures were logged. A test sets fields of the fake
 * repository, adds an event, calls finish() and then reads `calls`, `seen` and `reported`.
 * finish() closes the bloc, so a further round needs SetUp() again for a new repository and bloc.
 * The log writer sits in a shared FailureHandler and points back at the fixture, which is why
 * TearDown() has to replace it.
 */
#include "app/common/errors/error_handlers.h"
#include "app/features/host_device_data_bus/domain/host_device_failures.h"
#include "app/features/host_device_data_bus/presentation/host_device_data_bus_bloc.h"
#include "tests/support/run_task.h"

#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace korvane {
namespace {

    // A gateway repository that records each operation and can fail one of them.
    class FakeHostRepository final : public IHostDeviceDataBusRepository {
    public:
        QStringList calls;
        // The start values differ from those the change tests ask for, so reading the asked values
        // back proves that saveSettings() ran.
        HostDeviceSettings settings{115200, HostDeviceMode::modbus, 1};
        // Kept in the order of the binds; boundDevice() appends without looking for duplicates.
        QList<Bda> bound;
        // binds beyond this many sensors are answered and not carried out (-1: no limit)
        int slotCount = -1;
        // the operations ("save", "clear", "bind", "readSettings", "readBound", "reboot") that fail,
        // and how
        QStringList failing;
        // Has to throw: if it returned, step() would return as well and the operation would be
        // carried out. It must be set whenever `failing` has entries, because calling an empty
        // std::function throws std::bad_function_call instead.
        std::function<void()> fail;
        // the reboot request waits until this notifier fires (so a test sees it still running)
        BlocNotifier rebootAnswer;
        // Set once the wait in rebootDevice() is over and before the failure is thrown, so it
        // marks the end of the request, not its success.
        bool rebootEnded = false;

        QCoro::Task<HostDeviceSettings> fetchSettings() override
        {
            step(QStringLiteral("readSettings"));
            co_return settings;
        }
        QCoro::Task<QList<Bda>> fetchBoundedDevices() override
        {
            step(QStringLiteral("readBound"));
            co_return bound;
        }
        QCoro::Task<> saveSettings(HostDeviceSettings next) override
        {
            // step() comes before the assignment, so a failing save leaves the old settings for
            // the read that follows.
            step(QStringLiteral("save"));
            settings = next;
            co_return;
        }
        QCoro::Task<> clearBoundedDevices() override
        {
            step(QStringLiteral("clear"));
            bound.clear();
            co_return;
        }
        QCoro::Task<> boundDevice(Bda bda) override
        {
            // The address is part of the recorded call, which lets tests check the bind order,
            // while "bind" in `failing` still matches as a prefix.
            step(QStringLiteral("bind ") + bda.toMac());
            // With slotCount 1 and one sensor bound, 1 < 1 is false: the call ends normally and
            // the missing sensor shows up in the list read afterwards.
            if (slotCount < 0 || bound.size() < slotCount)
                bound << bda;
            co_return;
        }
        QCoro::Task<> rebootDevice() override
        {
            // Recorded here and not through step(), which would throw before the wait; this
            // failure has to come after it.
            calls << QStringLiteral("reboot");
            // The time limit ends the wait even if nothing fires the notifier.
            co_await qCoro(&rebootAnswer, &BlocNotifier::stateChanged, std::chrono::seconds(5));
            rebootEnded = true;
            if (failing.contains(QStringLiteral("reboot"))) {
                fail();
            }
        }

    private:
        // Notes the call before it may throw, so a failing operation is still in `calls`. Matching
        // goes by prefix: "bind" matches "bind 11:22:33:44:55:66", while "readSettings" does not
        // match "readBound".
        void step(const QString& call)
        {
            calls << call;
            for (const QString& operation : failing) {
                if (call.startsWith(operation)) {
                    fail();
                }
            }
        }
    };

    class HostSettingsBlocTest : public ::testing::Test {
    protected:
        // Also called inside tests to begin a case anew. The subscription is made before an event
        // is added, and the bloc's initial state does not count in `seen`, as the reboot test
        // expects an empty list.
        void SetUp() override
        {
            seen.clear();
            reported.clear();
            repository = std::make_shared<FakeHostRepository>();
            bloc = std::make_shared<HostDeviceDataBusBloc>(repository);
            states = bloc->listen([this](const HostDeviceDataBusState& state) { seen << stateName(state); });
            FailureHandler::instance().setLogWriter([this](const QString& text, TimePoint) { reported << text; });
        }
        // The writer set in SetUp() captures `this`, while the handler outlives the fixture; a
        // failure logged later would write into a destroyed list.
        void TearDown() override { FailureHandler::instance().setLogWriter(prettyLogWriter(lcFailures())); }

        // lets every handler run to its end
        void finish() { test::runTask(bloc->close()); }

        std::shared_ptr<FakeHostRepository> repository;
        std::shared_ptr<HostDeviceDataBusBloc> bloc;
        Subscription states;
        QStringList seen;
        QStringList reported;
    };

    TEST_F(HostSettingsBlocTest, ChangeSavesClearsBindsInOrderAndPublishesTheStateReadBack)
    {
        const Bda first = Bda::fromMac(QStringLiteral("11:22:33:44:55:66"));
        const Bda second = Bda::fromMac(QStringLiteral("AA:BB:CC:DD:EE:FF"));
        // Not part of the change below. Without the clear before the binds, the state read back
        // would hold three sensors instead of two.
        repository->bound = {Bda::fromMac(QStringLiteral("01:02:03:04:05:06"))};
        // The higher address comes first, so the expected calls show that the given order is kept
        // and not sorted.
        bloc->add(ChangeHostDeviceState{HostDeviceState({9600, HostDeviceMode::lls, 3}, {second, first})});
        finish();

        EXPECT_EQ(repository->calls,
            (QStringList{
                "save", "clear", "bind AA:BB:CC:DD:EE:FF", "bind 11:22:33:44:55:66", "readSettings", "readBound"}));
        EXPECT_EQ(seen, (QStringList{"FetchingHostDeviceState", "HostDeviceStateFetched"}));
        const auto& fetched = std::get<HostDeviceStateFetched>(bloc->state());
        EXPECT_EQ(fetched.state, HostDeviceState({9600, HostDeviceMode::lls, 3}, {second, first}));
        EXPECT_EQ(fetched.saved, true);
    }

    // The state read back after a change tells whether it was saved; a plain read or a clear tells
    // nothing of a save.
    TEST_F(HostSettingsBlocTest, StateReadBackAfterAChangeSaysWhetherItHoldsWhatWasAsked)
    {
        const Bda first = Bda::fromMac(QStringLiteral("11:22:33:44:55:66"));
        const Bda second = Bda::fromMac(QStringLiteral("AA:BB:CC:DD:EE:FF"));
        // One slot for two sensors: the bind of `first` is answered but not stored, so no request
        // fails and the loss shows in the list read back.
        repository->slotCount = 1;
        bloc->add(ChangeHostDeviceState{HostDeviceState({9600, HostDeviceMode::lls, 3}, {second, first})});
        finish();
        EXPECT_EQ(seen, (QStringList{"FetchingHostDeviceState", "HostDeviceStateFetched"}));
        const auto& refused = std::get<HostDeviceStateFetched>(bloc->state());
        EXPECT_EQ(refused.saved, false);
        EXPECT_EQ(refused.state, HostDeviceState({9600, HostDeviceMode::lls, 3}, {second})) << "what the gateway holds";

        for (const HostDeviceDataBusEvent& event :
            {HostDeviceDataBusEvent{FetchHostDeviceState{}}, HostDeviceDataBusEvent{ResetHostBoundedDevices{}}}) {
            SetUp();
            bloc->add(event);
            finish();
            EXPECT_FALSE(std::get<HostDeviceStateFetched>(bloc->state()).saved.has_value());
        }
    }

    TEST_F(HostSettingsBlocTest, FetchAndResetReadTheGatewayEveryTime)
    {
        repository->bound = {Bda::fromMac(QStringLiteral("11:22:33:44:55:66"))};
        bloc->add(FetchHostDeviceState{});
        // Both events are added without a wait between them. The expected calls show no mixing:
        // the two reads of the fetch, then the clear with its own two reads.
        bloc->add(ResetHostBoundedDevices{});
        finish();
        EXPECT_EQ(repository->calls, (QStringList{"readSettings", "readBound", "clear", "readSettings", "readBound"}));
        // two reads of equal states are both published
        EXPECT_EQ(seen.count(QStringLiteral("HostDeviceStateFetched")), 2);
        EXPECT_TRUE(std::get<HostDeviceStateFetched>(bloc->state()).state.boundedDevices().isEmpty());
    }

    // A failed request stops a change where it happened and the gateway is read again: what it
    // then holds is published as not saved, with the failure's message. When that read fails too,
    // the failure that stopped the change ends in its state. Host failures are reported once; any
    // other error ends in the error state with its message (not an endless Fetching).
    TEST_F(HostSettingsBlocTest, FailuresStopTheChangeAndTheGatewayIsReadAgain)
    {
        struct Case {
            QStringList failing;
            std::function<void()> fail;
            QStringList calls;
            QString state;
            // Compared with `failure` of a fetched state, or with errorMessage() when the case
            // ends in an error state.
            QString message;
            bool reported;
        };
        // For the cases whose second read succeeds. Where "readSettings" fails too, step() throws
        // there, so "readBound" does not follow.
        const QStringList readAgain{"readSettings", "readBound"};
        const std::vector<Case> cases = {
            {{"save"}, [] { throw WriteFailure(QStringLiteral("HostRequest")); }, QStringList{"save"} + readAgain,
                "HostDeviceStateFetched", "Failed to write request: HostRequest", true},
            {{"bind"}, [] { throw IncorrectResponse(QStringLiteral("HostRequest")); },
                QStringList{"save", "clear", "bind 11:22:33:44:55:66"} + readAgain, "HostDeviceStateFetched",
                "Incorrect response to request: HostRequest", true},
            {{"save", "readSettings"}, [] { throw WriteFailure(QStringLiteral("HostRequest")); },
                {"save", "readSettings"}, "HostDeviceWriteErrorState", "Failed to write request: HostRequest", true},
            {{"clear", "readSettings"}, [] { throw IncorrectHostDevice(); }, {"save", "clear", "readSettings"},
                "IncorrectHostDeviceState", "Host device incorrect or not found", true},
            {{"readSettings"}, [] { throw std::invalid_argument("Invalid settings data: insufficient data length"); },
                {"save", "clear", "bind 11:22:33:44:55:66", "bind AA:BB:CC:DD:EE:FF", "readSettings"},
                "HostDeviceDataBusErrorState", "Invalid settings data: insufficient data length", false},
            {{"readBound"}, [] { throw std::runtime_error("link down"); },
                {"save", "clear", "bind 11:22:33:44:55:66", "bind AA:BB:CC:DD:EE:FF", "readSettings", "readBound"},
                "HostDeviceDataBusErrorState", "link down", false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.failing.join(u',').toStdString());
            SetUp();
            repository->failing = c.failing;
            repository->fail = c.fail;
            bloc->add(ChangeHostDeviceState{HostDeviceState({19200, HostDeviceMode::modbus, 2},
                {Bda::fromMac(QStringLiteral("11:22:33:44:55:66")),
                    Bda::fromMac(QStringLiteral("AA:BB:CC:DD:EE:FF"))})});
            finish();
            EXPECT_EQ(repository->calls, c.calls);
            // One state follows Fetching, also when the change fails and the gateway is read
            // again: no error state appears in between.
            EXPECT_EQ(seen, (QStringList{"FetchingHostDeviceState", c.state}));
            if (const auto* fetched = std::get_if<HostDeviceStateFetched>(&bloc->state())) {
                EXPECT_EQ(fetched->saved, false);
                EXPECT_EQ(fetched->failure, c.message);
                // Compared with the fake's own fields. After the failed save these are still
                // 115200, modbus, 1; after the failed bind they are the new settings with an empty
                // list, because the clear had already run.
                EXPECT_EQ(fetched->state, HostDeviceState(repository->settings, repository->bound))
                    << "what the gateway holds";
            } else {
                EXPECT_TRUE(isErrorState(bloc->state()));
                EXPECT_EQ(errorMessage(bloc->state()), c.message);
            }
            // One entry even for "save,readSettings", where two requests fail.
            EXPECT_EQ(reported.size(), c.reported ? 1 : 0);
            TearDown();
        }
    }

    TEST_F(HostSettingsBlocTest, RebootEndsAtOnceAndItsOutcomeIsNotReported)
    {
        repository->failing = {QStringLiteral("reboot")};
        repository->fail = [] { throw WriteFailure(QStringLiteral("HostRequest")); };
        bloc->add(RebootHostDevice{});
        // Checked without running the event loop: add() is expected to get as far as the reboot
        // request at once.
        EXPECT_EQ(repository->calls, (QStringList{"reboot"}));
        // the handler has ended although the request is still waiting for its answer
        finish();
        EXPECT_FALSE(repository->rebootEnded);
        Q_EMIT repository->rebootAnswer.stateChanged();
        // Resuming the waiting request can take several turns of the event loop. The limit of 100
        // passes turns a lost answer into a failed ASSERT instead of a hang.
        for (int i = 0; i < 100 && !repository->rebootEnded; ++i) {
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(repository->rebootEnded);
        EXPECT_TRUE(seen.isEmpty());
        EXPECT_TRUE(reported.isEmpty());
        EXPECT_TRUE(bloc->is<HostDeviceDataBusInitial>());
    }

} // namespace
} // namespace korvane
