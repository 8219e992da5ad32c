/*
 * Tests the connect state machine against a scripted repository, and the object that exposes a
 * navigation value as device properties. The bloc tests add events, spin until the expected state
 * or call shows up, and then compare exact lists. Since the repository holds a connect at a gate,
 * a test can look at the state in progress before it lets the outcome through.
 */
#include "app/features/connect/domain/device_connection_failures.h"
#include "app/features/connect/presentation/connect_bloc.h"
#include "app/features/connect/presentation/device_info.h"
#include "base/async/timeout.h"
#include "tests/support/gate.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace korvane {
namespace {

    const DeviceKey kKey{QStringLiteral("D4:3A:2C:10:00:01")};

    // A repository whose connect and disconnect outcomes the test chooses; a connect goes on once
    // the test opens its gate.
    class ScriptedConnectRepository final : public IConnectRepository {
    public:
        QCoro::Task<> connect(DeviceKey key) override
        {
            // Recorded ahead of the gate, so a non-empty list shows that the call has arrived
            // while its outcome is still pending.
            connects << key.str;
            co_await connectGate.pass();
            // An empty function means success; otherwise it throws, and the exception reaches
            // whoever awaits the task.
            if (connectError) {
                connectError();
            }
        }
        QCoro::Task<> disconnect(DeviceKey key) override
        {
            // Recorded before the error is thrown, so a failing disconnect is counted too.
            disconnects << key.str;
            if (disconnectError) {
                disconnectError();
            }
            co_return;
        }
        // May be opened before a connect arrives, as the disconnect test does; that connect then
        // goes straight through.
        test::Gate connectGate;
        std::function<void()> connectError;
        std::function<void()> disconnectError;
        QStringList connects;
        QStringList disconnects;
    };

    struct ConnectCase {
        const char* name;
        std::function<void()> error;
        QString expected;
    };

    TEST(ConnectBloc, ConnectEndsInSuccessOrInTheFailuresMessage)
    {
        // The two failure types show their own message, with the reasons on a new line after the
        // key. An exception of another type shows its what() text, so "radio gone" gives
        // ConnectError(radio gone).
        const std::vector<ConnectCase> cases = {
            {"success", nullptr, QStringLiteral("ConnectSuccessful")},
            {"failed attempts",
                [] { throw DeviceFailedConnectionFailure(kKey.str, QStringLiteral("попытка 1: прервано")); },
                QStringLiteral("ConnectError(Failed to connect to device D4:3A:2C:10:00:01\nпопытка 1: прервано)")},
            {"second connect", [] { throw DeviceConcurentConnectionFailure(); },
                QStringLiteral("ConnectError(Connection is already in progress)")},
            {"not a failure", [] { throw std::runtime_error("radio gone"); },
                QStringLiteral("ConnectError(radio gone)")},
        };
        for (const auto& c : cases) {
            auto repository = std::make_shared<ScriptedConnectRepository>();
            repository->connectError = c.error;
            auto bloc = std::make_shared<ConnectBloc>(repository);
            QStringList states;
            // The initial ConnectStandBy is not delivered to the listener, so the lists below
            // start with Connection. The listener writes to states by reference; states is
            // declared first and so outlives the subscription.
            Subscription subscription = bloc->listen([&states](const ConnectState& state) {
                const auto* error = std::get_if<ConnectError>(&state);
                states << (error ? QStringLiteral("ConnectError(%1)").arg(error->message) : stateName(state));
            });
            EXPECT_EQ(stateName(bloc->state()), "ConnectStandBy") << c.name;
            bloc->add(ConnectRequest{kKey});
            // the bloc shows the connection in progress while the repository's connect runs
            ASSERT_TRUE(test::spinUntil([&] { return !repository->connects.isEmpty(); })) << c.name;
            // Gives a premature second state the chance to arrive, so the check shows that nothing
            // follows Connection while the gate is shut.
            test::drainEvents();
            EXPECT_EQ(states, QStringList{QStringLiteral("Connection")}) << c.name;
            repository->connectGate.open();
            // Waits for two or more, so that a surplus state ends the wait and is reported by the
            // exact comparison.
            ASSERT_TRUE(test::spinUntil([&] { return states.size() >= 2; })) << c.name;
            EXPECT_EQ(states, (QStringList{QStringLiteral("Connection"), c.expected})) << c.name;
            EXPECT_EQ(repository->connects, QStringList{kKey.str}) << c.name;
        }
    }

    TEST(ConnectBloc, DisconnectAlwaysReturnsToStandByAndSwallowsErrors)
    {
        for (const bool failing : {false, true}) {
            auto repository = std::make_shared<ScriptedConnectRepository>();
            if (failing) {
                repository->disconnectError = [] { throw std::runtime_error("link already gone"); };
            }
            repository->connectGate.open();
            auto bloc = std::make_shared<ConnectBloc>(repository);
            bloc->add(ConnectRequest{kKey});
            // Stand-by is also the starting state. Without reaching success first, the wait after
            // the disconnect could end before either event was handled.
            ASSERT_TRUE(test::spinUntil([&] { return bloc->is<ConnectSuccessful>(); }))
                << stateName(bloc->state()).toStdString();
            bloc->add(Disconnect{kKey});
            ASSERT_TRUE(test::spinUntil([&] { return bloc->is<ConnectStandBy>(); }))
                << "failing disconnect: " << failing;
            EXPECT_EQ(stateName(bloc->state()), "ConnectStandBy") << "failing disconnect: " << failing;
            EXPECT_EQ(repository->disconnects, QStringList{kKey.str});
        }
    }

    TEST(DeviceInfo, ReadsTheDeviceOfANavigationValue)
    {
        // Only hw and minor are set; sw and major must come out as invalid variants rather than as
        // 0.
        Metrics metrics;
        metrics.sensorData.hw = 3;
        metrics.sensorData.minor = 7;
        DeviceInfo info;
        info.setDevice(deviceValue(TelemetryDevice(kKey, metrics)));
        EXPECT_TRUE(info.valid());
        EXPECT_EQ(info.deviceKey(), kKey.str);
        EXPECT_EQ(info.kind(), "sensor");
        EXPECT_EQ(info.hw(), QVariant(qlonglong(3)));
        EXPECT_FALSE(info.sw().isValid()) << "a version the device does not report is undefined";
        EXPECT_EQ(info.minor(), QVariant(qlonglong(7)));
        EXPECT_FALSE(info.major().isValid());

        // The text of the same key is still not a device, and setting it must also clear the
        // sensor set above, so kind falls back to empty.
        info.setDevice(QVariant(QStringLiteral("D4:3A:2C:10:00:01")));
        EXPECT_FALSE(info.valid()) << "only a Device value is a device";
        EXPECT_EQ(info.kind(), "");
    }

} // namespace
} // namespace korvane
