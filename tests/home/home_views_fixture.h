#pragma once

#include "platform/preferences/shared_preferences_with_cache.h"
#include "app/common/router/app_state_machines.h"
#include "app/common/theme/theme_controller.h"
#include "app/common/theme/theme_notifier.h"
#include "app/di/modules/bluetooth_module.h"
#include "app/di/modules/location_module.h"
#include "app/di/modules/permissions_module.h"
#include "app/di/modules/user_data_module.h"
#include "app/di/service_locator.h"
#include "app/pages/home/device_list_model.h"
#include "app/pages/home/scan_bloc_adapter.h"
#include "app/pages/home/zoom_controller.h"
#include "app/l10n/locale_notifier.h"
#include "app/features/device_user_data/data/hive_service.h"
#include "platform/ble/ble_central_factory.h"
#include "platform/ble/simulated/simulated_ble_central.h"
#include "platform/file_picker/scripted_file_picker.h"
#include "platform/location/switchable_location_service.h"
#include "platform/share/share_service.h"
#include "tests/shell/fake_preferences_store.h"
#include "tests/support/quick/quick_harness.h"
#include "tests/support/run_task.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <functional>

namespace korvane::test {

using namespace std::chrono_literals;

// Remembers what it was asked to share instead of opening anything.
class RecordingShareService final : public ShareService {
public:
    void shareFiles(const QStringList& paths) override { shared << paths; }
    QStringList shared;
};

// The home page offscreen over the real registrations of the start-up on the demo radio (the
// built-in scenario unless `scenario` says otherwise), with
// preferences in memory (English unless a test asks for Russian), the location service switched
// on, a manual clock for the zoom controller and a recording share facility.
class HomeViewsFixture : public ::testing::Test {
protected:
    void SetUp() override { makeHarness(QStringLiteral("light")); }
    void TearDown() override
    {
        harness.reset();
        sl().reset();
    }

    // `language`: "en", or "ru" (the first start's language)
    void makeHarness(
        const QString& themeMode, const QString& language = QStringLiteral("en"), QSize windowSize = QSize(1280, 720))
    {
        harness.reset();
        sl().reset();
        auto store = std::make_shared<test::FakePreferencesStore>();
        test::runTask(store->setString(QStringLiteral("app_theme_mode"), themeMode));
        test::runTask(store->setString(QStringLiteral("app_locale"), language));
        // the intro done: the application root opens on the home page
        store->values.insert(QStringLiteral("first_launch"), false);
        auto cache = test::cacheOver(store);
        sl().registerSingleton<SharedPreferencesWithCache>(cache);
        sl().registerSingleton<LocaleNotifier>(std::make_shared<LocaleNotifier>(cache));
        sl().registerSingleton<ThemeNotifier>(std::make_shared<ThemeNotifier>(cache));
        radio = scenario.isEmpty()
            ? std::static_pointer_cast<SimulatedBleCentral>(createBleCentral({QStringLiteral("--demo")}))
            : std::make_shared<SimulatedBleCentral>(SimulatedScenario::fromJson(scenario));
        sl().registerSingleton<BleCentral>(radio);
        test::runTask(initializeBluetoothModule(sl()));
        dataFolder = std::make_unique<QTemporaryDir>();
        sl().registerSingleton<HiveInstance>(test::runTask(HiveService::init(dataFolder->path())));
        test::runTask(initializeUserDataModule(sl()));
        test::runTask(initializeLocationServices(sl()));
        test::runTask(initializePermissions(sl()));
        sl().unregister<LocationService>();
        sl().registerSingleton<LocationService>(std::make_shared<SwitchableLocationService>(true));
        sl().registerSingleton<ShareService>(share);
        clock = std::make_shared<ManualClock>(systemClock()->nowMicros());
        sl().registerSingleton<Clock>(clock);
        harness = std::make_unique<QuickHarness>(windowSize);
        harness->singleton<ThemeController>("Theme")->setTimings(ThemeTimings{0ms});
        QGuiApplication::styleHints()->setMousePressAndHoldInterval(100);
    }

    QQuickItem* loadHome()
    {
        QQuickItem* page = harness->load(QuickHarness::appQml("Pages/HomePage.qml"));
        if (page) {
            harness->window().requestActivate();
        }
        return page;
    }
    // every device the demo radio's scenario lists on the home page in its first 20 s: eight sensors,
    // two beacon tags, two gateways (the others come later, are out of range, or are not shown
    // without a name)
    static constexpr int kDemoListedDevices = 12;
    bool waitForEveryDemoDevice() { return waitForCards(kDemoListedDevices); }
    bool waitForCards(int atLeast = 1)
    {
        return harness->waitFor(
            [&] { return model() && model()->rowCount() >= atLeast && harness->find("deviceCard"); }, 8s);
    }
    QQuickItem* zoomable() { return harness->find(QStringLiteral("zoomableList")); }
    int stage() { return zoomable() ? zoomable()->property("currentStageIndex").toInt() : -1; }
    DeviceListModel* model()
    {
        QQuickItem* list = harness->find(QStringLiteral("devicesList"));
        return list ? qobject_cast<DeviceListModel*>(list->property("model").value<QObject*>()) : nullptr;
    }
    ZoomController* zoom()
    {
        QQuickItem* list = harness->find(QStringLiteral("devicesList"));
        return list ? qobject_cast<ZoomController*>(list->property("zoomController").value<QObject*>()) : nullptr;
    }
    // the visible stage's first card
    QQuickItem* firstCard()
    {
        return harness->find(
            QStringLiteral("deviceCard"), harness->find(QStringLiteral("zoomStage") + QString::number(stage())));
    }
    // every item of that objectName below `from` (the window when null), shown or not; item trees,
    // as the views' delegates have no object parent
    QList<QQuickItem*> itemsNamed(const QString& objectName, QQuickItem* from = nullptr)
    {
        QList<QQuickItem*> found;
        std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
            if (item->objectName() == objectName) {
                found << item;
            }
            for (QQuickItem* child : item->childItems()) {
                visit(child);
            }
        };
        visit(from ? from : harness->window().contentItem());
        return found;
    }
    bool waitForStage(int index)
    {
        return harness->waitFor(
            [&] { return stage() == index && zoomable()->property("pagePosition").toDouble() == index; });
    }
    void afterCooldown() { clock->advance(400ms); }
    void ctrlWheel(int angle)
    {
        const QPointF at(640, 400);
        QWheelEvent wheel(at, harness->window().mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
            Qt::ControlModifier, Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(&harness->window(), &wheel);
    }
    // Presses the item and holds the button down until the press-and-hold has done what `held`
    // looks for, then releases; false when the item is missing or nothing came of the hold.
    bool longPress(QQuickItem* item, const std::function<bool()>& held)
    {
        if (!item) {
            return false;
        }
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mousePress(&harness->window(), Qt::LeftButton, Qt::NoModifier, at);
        const bool done = harness->waitFor(held);
        QTest::mouseRelease(&harness->window(), Qt::LeftButton, Qt::NoModifier, at);
        return done;
    }

    // the demo radio's scenario when not the built-in one (set before SetUp makes the harness)
    QByteArray scenario;
    std::unique_ptr<QTemporaryDir> dataFolder;
    std::shared_ptr<RecordingShareService> share = std::make_shared<RecordingShareService>();
    std::shared_ptr<ManualClock> clock;
    std::unique_ptr<QuickHarness> harness;
    std::shared_ptr<SimulatedBleCentral> radio;
};

} // namespace korvane::test
