#include "app/common/router/router.h"
#include "app/di/service_locator.h"
#include "app/features/connect/data/local_bluetooth_connect.h"
#include "app/features/device/data/scanner/local_bluetooth_scanner.h"
#include "app/features/device/domain/history/device_history.h"
#include "app/pages/home/device_list_model.h"
#include "tests/home/home_views_fixture.h"
#include "tests/support/spin.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace korvane {
namespace {

    using namespace std::chrono_literals;
    using test::QuickHarness;

    // The application root on the demo radio, opening on the home page. The scanner ages its
    // devices on the test's clock, so a long stay on a device's page takes no real time; the
    // connection manager runs its pauses scaled down.
    class HomePlace : public test::HomeViewsFixture {
    protected:
        void SetUp() override
        {
            // eight sensors in range from the start, each at its own steady signal (so in a fixed
            // order), heard five times a second
            QStringList devices;
            for (int n = 1; n <= 8; ++n) {
                devices << QStringLiteral(R"({"id": "D4:3A:2C:10:00:0%1", "advertisingIntervalMs": 200, "rssi": %2,
                    "packets": [{"manufacturerData": [{"company": 65535, "korvane": {"hw": 1, "sw": 5,
                    "temp": {"start": 20, "min": 18, "max": 24, "periodS": 30}}}]}],
                    "profiles": ["sensor-interval"]})")
                               .arg(n)
                               .arg(-40 - 5 * n);
            }
            scenario = QStringLiteral(R"({"devices": [%1]})").arg(devices.join(QLatin1Char(','))).toUtf8();
            HomeViewsFixture::SetUp();
            sl().unregister<DeviceScanner>();
            sl().registerSingleton<DeviceScanner>(std::make_shared<LocalBluetoothScanner>(radio, clock));
            sl().unregister<ConnectDataSource>();
            auto connectTiming = LocalBluetoothConnectTiming{}.scaled(0.05);
            connectTiming.wholeConnect = LocalBluetoothConnectTiming{}.wholeConnect;
            sl().registerSingleton<ConnectDataSource>(
                std::make_shared<LocalBluetoothConnect>(radio, sl().get<DeviceScanner>(), connectTiming));
            ASSERT_NE(harness->loadAppRoot(), nullptr) << harness->errors().toStdString();
        }
        void TearDown() override
        {
            harness.reset();
            // the left page's disconnect runs from the event queue and holds the radio until done
            test::drainEvents();
            const std::weak_ptr<ConnectDataSource> connect = sl().get<ConnectDataSource>();
            sl().reset();
            radio.reset();
            EXPECT_TRUE(test::spinUntil([&] { return connect.expired(); })) << "a connect or disconnect did not end";
        }

        Router& router() { return *harness->singleton<Router>("Router"); }
        bool homeOnTop() { return router().pages().size() == 1 && QUrl(router().location()).path() == "/"; }
        DeviceListModel* hiddenModel()
        {
            QQuickItem* list = harness->find(QStringLiteral("devicesList"), nullptr, false);
            return list ? qobject_cast<DeviceListModel*>(list->property("model").value<QObject*>()) : nullptr;
        }
        // the column of the expandable stage, shown or not
        QQuickItem* stageView()
        {
            QQuickItem* stage = harness->find(QStringLiteral("zoomStage2"), nullptr, false);
            for (QQuickItem* view : itemsNamed(QStringLiteral("stageView"), stage)) {
                if (view->inherits("QQuickListView")) {
                    return view;
                }
            }
            return nullptr;
        }
        QStringList keys()
        {
            QStringList result;
            DeviceListModel* list = hiddenModel();
            for (int row = 0; list && row < list->rowCount(); ++row) {
                result << list->data(list->index(row), DeviceListModel::KeyRole).toString();
            }
            return result;
        }
        bool scannerHolds(const QString& key) { return sl().get<DeviceScanner>()->findScanResult(key).has_value(); }
    };

    // A device's page opened from the list and left again: meanwhile the radio, held by the link,
    // heard nothing for longer than the scanner keeps a device. Back on the list, every device is
    // where it was, the opened card still open, the list scrolled as it was, and each device's
    // history as it was.
    TEST_F(HomePlace, OpeningAndLeavingADevicesPageKeepsTheListAsItWas)
    {
        ASSERT_TRUE(waitForCards(8));
        auto history = sl().get<DeviceHistory>();
        const QStringList listed = keys();
        // a few samples per device: the history takes one per 2 s of the clock
        for (int i = 0; i < 3; ++i) {
            const int before = history->sampleCount(listed.last());
            clock->advance(3s);
            ASSERT_TRUE(harness->waitFor([&] { return history->sampleCount(listed.last()) > before; }, 5s)) << i;
        }
        const QString opened = QStringLiteral("D4:3A:2C:10:00:01");
        ASSERT_TRUE(listed.contains(opened));
        hiddenModel()->setExpanded(opened, true);
        QQuickItem* view = stageView();
        ASSERT_NE(view, nullptr);
        harness->settle();
        QMetaObject::invokeMethod(view, "positionViewAtEnd");
        harness->settle();
        const double scrolled = view->property("contentY").toDouble();
        ASSERT_GT(scrolled, 100) << "the list is scrolled down";
        QHash<QString, int> samples;
        for (const QString& key : listed) {
            samples.insert(key, history->sampleCount(key));
        }

        router().go(Router::locationWith(QStringLiteral("/deviceSetting"), {{QStringLiteral("id"), opened}}));
        ASSERT_TRUE(harness->waitFor([&] { return radio->isConnected(opened); }, 20s)) << "the device was not linked";
        // a long stay: the linked radio hears nothing, and the scanner lets every device go
        clock->advance(100s);
        ASSERT_TRUE(harness->waitFor([&] {
            return std::none_of(listed.begin(), listed.end(), [&](const QString& key) { return scannerHolds(key); });
        })) << "the scanner still holds devices";
        harness->settle();

        ASSERT_TRUE(router().pop());
        ASSERT_TRUE(harness->waitFor([&] { return homeOnTop() && harness->find(QStringLiteral("devicesList")); }));
        // the radio hears every device again
        ASSERT_TRUE(harness->waitFor(
            [&] { return std::all_of(listed.begin(), listed.end(), [&](const QString& key) { return scannerHolds(key); }); },
            10s));
        EXPECT_TRUE(harness->waitFor([&] { return !radio->isConnected(opened); }));
        // two lists of the scan after that
        QSignalSpy lists(history.get(), &DeviceHistory::recorded);
        ASSERT_TRUE(harness->waitFor([&] { return lists.count() >= 2; }));
        harness->settle();

        EXPECT_EQ(keys(), listed) << "every device in its place";
        EXPECT_TRUE(hiddenModel()->isExpanded(opened)) << "the opened card is still open";
        EXPECT_EQ(stageView()->property("contentY").toDouble(), scrolled) << "the list is scrolled as it was";
        for (const QString& key : listed) {
            EXPECT_GE(history->sampleCount(key), samples.value(key)) << key.toStdString();
        }
    }

} // namespace
} // namespace korvane
