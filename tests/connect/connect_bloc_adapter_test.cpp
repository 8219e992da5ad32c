/*
 * Tests how connect states become the view and message of the connect page. The fixture registers
 * a fixed device list in the global service locator and resets the locator before and after each
 * test, so registrations do not carry over. The first test publishes states straight into the
 * adapter. The other two call classBegin and componentComplete, as the QML engine does when it
 * creates an object: once with no connect repository, and once with one whose connects can be held
 * open.
 */
#include "base/async/timeout.h"
#include "app/di/service_locator.h"
#include "app/features/connect/presentation/connect_bloc_adapter.h"
#include "tests/support/published_states.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

    const QString kSensor = QStringLiteral("D4:3A:2C:10:00:01");
    const QString kHost = QStringLiteral("D4:3A:2C:10:00:02");
    const QString kOther = QStringLiteral("D4:3A:2C:10:00:03");
    const QString kGone = QStringLiteral("D4:3A:2C:10:00:04");

    // The device list as the connect page finds it after a connect.
    class ListedDevices final : public IScanRepository {
    public:
        QCoro::Task<std::shared_ptr<DeviceListStream>> startScan() override
        {
            // The stream is null, so this fake suits only code that looks devices up and does not
            // listen to a scan.
            co_return std::shared_ptr<DeviceListStream>();
        }
        QCoro::Task<> stopScan() override { co_return; }
        void clearCache() override {}
        std::optional<Device> findDevice(const DeviceKey& key) const override
        {
            for (const Device& device : m_devices) {
                if (device.key() == key) {
                    return device;
                }
            }
            return std::nullopt;
        }
        QList<Device> lastDevices() const override { return m_devices; }

    private:
        // One device of each kind; kGone is absent, so findDevice gives nullopt for it.
        QList<Device> m_devices{TelemetryDevice(DeviceKey{kSensor}, {}), HostDevice(DeviceKey{kHost}, {}),
            UnknownDevice(DeviceKey{kOther}, {})};
    };

    // Connects at once (or never, while `hold` is set); records the disconnects.
    class InstantConnectRepository final : public IConnectRepository {
    public:
        QCoro::Task<> connect(DeviceKey) override
        {
            // Polls the flag, so clearing hold ends the connect at the next wake-up. The loop
            // reads a member after each suspension, so the repository must outlive a held connect.
            while (hold) {
                co_await sleepFor(std::chrono::milliseconds(1));
            }
        }
        QCoro::Task<> disconnect(DeviceKey key) override
        {
            disconnects << key.str;
            co_return;
        }
        bool hold = false;
        QStringList disconnects;
    };

    class ConnectBlocAdapterTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            sl().reset();
            sl().registerSingleton<IScanRepository>(std::make_shared<ListedDevices>());
        }
        void TearDown() override { sl().reset(); }
    };

    // Which view the connect page shows, per state and, after a connect, per kind of device.
    TEST_F(ConnectBlocAdapterTest, ViewPerStateAndDeviceKind)
    {
        struct Case {
            const char* name;
            QString key;
            ConnectState state;
            ConnectBlocAdapter::View view;
            QString message;
        };
        // The four ConnectSuccessful rows differ only in their key: the same state gives
        // SensorSettings for kSensor, HostSettings for kHost, and NoSettings for kOther and kGone.
        // The view therefore depends on the listed device as well as on the state.
        const Case cases[] = {
            {"stand-by", kSensor, ConnectStandBy{}, ConnectBlocAdapter::Connecting, {}},
            {"connecting", kSensor, Connection{}, ConnectBlocAdapter::Connecting, {}},
            {"a sensor", kSensor, ConnectSuccessful{}, ConnectBlocAdapter::SensorSettings, {}},
            {"a gateway", kHost, ConnectSuccessful{}, ConnectBlocAdapter::HostSettings, {}},
            {"a device of no known kind", kOther, ConnectSuccessful{}, ConnectBlocAdapter::NoSettings, {}},
            {"a device gone from the list", kGone, ConnectSuccessful{}, ConnectBlocAdapter::NoSettings, {}},
            {"failed", kSensor, ConnectError{QStringLiteral("no answer")}, ConnectBlocAdapter::Failed,
                QStringLiteral("no answer")},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            test::Published<ConnectBlocAdapter> adapter;
            adapter.setDeviceKey(c.key);
            adapter.publish(c.state);
            EXPECT_EQ(adapter.view(), c.view);
            EXPECT_EQ(adapter.message(), c.message);
        }
    }

    TEST_F(ConnectBlocAdapterTest, WithoutARepositoryThePageShowsWhy)
    {
        // SetUp registers only the scan repository, so no bloc can be made, and the adapter has to
        // report that through its view and message.
        ConnectBlocAdapter adapter;
        adapter.setDeviceKey(kSensor);
        adapter.classBegin();
        adapter.componentComplete();
        EXPECT_EQ(adapter.bloc(), nullptr);
        EXPECT_EQ(adapter.view(), ConnectBlocAdapter::Failed);
        EXPECT_EQ(adapter.message(), QStringLiteral("No connect repository is registered"));
    }

    // The page's machine connects once the page is made; leaving the page closes it and releases
    // the link, also while the connect still runs.
    TEST_F(ConnectBlocAdapterTest, LeavingThePageClosesTheMachineAndReleasesTheLink)
    {
        for (const bool connected : {true, false}) {
            SCOPED_TRACE(connected ? "connected" : "while connecting");
            auto repository = std::make_shared<InstantConnectRepository>();
            repository->hold = !connected;
            sl().registerSingleton<IConnectRepository>(repository);
            auto adapter = std::make_unique<ConnectBlocAdapter>();
            adapter->setDeviceKey(kSensor);
            adapter->classBegin();
            adapter->componentComplete();
            // This second owner keeps the bloc alive after the adapter is gone, so its final state
            // can still be read.
            const std::shared_ptr<ConnectBloc> bloc = adapter->bloc();
            ASSERT_NE(bloc, nullptr);
            const ConnectBlocAdapter::View expected
                = connected ? ConnectBlocAdapter::SensorSettings : ConnectBlocAdapter::Connecting;
            // Stand-by also shows the Connecting view, so in the held round the view alone could
            // match before the connect has begun. With connected false, the second condition waits
            // until the bloc is in Connection.
            ASSERT_TRUE(
                test::spinUntil([&] { return adapter->view() == expected && bloc->is<Connection>() != connected; }));

            // The bloc must be closed as soon as the adapter is destroyed, while the disconnect
            // may arrive later and is waited for.
            adapter.reset();
            EXPECT_TRUE(bloc->isClosed());
            EXPECT_TRUE(test::spinUntil([&] { return repository->disconnects == QStringList{kSensor}; }));
            repository->hold = false; // the interrupted connect ends, its state dropped
            // A count of one means only the test's own pointer is left, so the connect has let go
            // of the bloc. Checking the state earlier would prove nothing in the held round, since
            // the late success might still be on its way.
            EXPECT_TRUE(test::spinUntil([&] { return bloc.use_count() == 1; }));
            EXPECT_EQ(bloc->is<ConnectSuccessful>(), connected);
            // Removes this entry alone, because the next round still needs the fixture's device
            // list.
            sl().unregister<IConnectRepository>();
        }
    }

} // namespace
} // namespace korvane
