#include "app/common/router/router.h"
#include "app/common/theme/theme_controller.h"
#include "app/common/theme/theme_notifier.h"
#include "app/common/controls/snack_bar_messenger.h"
#include "app/di/modules/bluetooth_module.h"
#include "app/di/service_locator.h"
#include "app/features/connect/data/bluetooth_connect_repository.h"
#include "app/features/connect/data/local_bluetooth_connect.h"
#include "app/features/connect/presentation/device_info.h"
#include "app/features/dfu/data/dfu_repository.h"
#include "app/features/dfu/data/dfu_type_data_source.h"
#include "app/l10n/locale_notifier.h"
#include "app/routes.h"
#include "platform/file_picker/scripted_file_picker.h"
#include "tests/dfu/support/dfu_fixtures.h"
#include "tests/dfu/support/dfu_test_radio.h"
#include "tests/shell/fake_preferences_store.h"
#include "tests/support/quick/quick_harness.h"
#include "tests/support/run_task.h"

#include <QColor>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::test;
using namespace std::chrono_literals;

namespace {

DfuTimings fastUpdates()
{
    DfuTimings timings;
    timings.ota = OtaTimings{20ms, 100ms};
    timings.nordic.bootloaderStartDelay = 20ms;
    timings.nordic.partRestartDelay = 30ms;
    timings.nordic.reconnectDelay = 20ms;
    timings.nordic.responseTimeout = 2s;
    timings.nordic.scanTimeout = 1s;
    return timings;
}

// The update page in the application root, over the demo radio's OTA and Nordic devices, with
// preferences in memory and a scripted file picker. The device is connected through the
// connection manager before the page opens, as the connect page leaves it.
class DfuPageViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        sl().reset();
        folder = std::make_unique<QTemporaryDir>();
        store = std::make_shared<FakePreferencesStore>();
        store->values.insert(firstLaunchPreference, false);
    }
    void TearDown() override
    {
        harness.reset();
        sl().reset();
    }

    void start(const QString& language, QList<SimulatedDeviceConfig> devices)
    {
        store->values.insert(LocaleNotifier::preferenceKey, language);
        radio = makeDfuTestRadio(std::move(devices));
        auto cache = cacheOver(store);
        sl().registerSingleton<SharedPreferencesWithCache>(cache);
        sl().registerSingleton<LocaleNotifier>(std::make_shared<LocaleNotifier>(cache));
        sl().registerSingleton<ThemeNotifier>(std::make_shared<ThemeNotifier>(cache));
        sl().registerSingleton<BleCentral>(radio.central);
        runTask(initializeBluetoothModule(sl()));
        // the connection manager at a twentieth of its pauses; its whole limit stays, as the steps'
        // own work does not shrink with the pauses (a sanitized build is many times slower)
        sl().unregister<ConnectDataSource>();
        sl().unregister<IConnectRepository>();
        auto connectTiming = LocalBluetoothConnectTiming{}.scaled(0.05);
        connectTiming.wholeConnect = LocalBluetoothConnectTiming{}.wholeConnect;
        auto connect = std::make_shared<LocalBluetoothConnect>(radio.central, sl().get<DeviceScanner>(), connectTiming);
        sl().registerSingleton<ConnectDataSource>(connect);
        sl().registerSingleton<IConnectRepository>(std::make_shared<BluetoothConnectRepository>(connect));
        // the page's module keeps this repository (it registers one only when none is there)
        sl().registerLazySingleton<IDfuRepository>([central = radio.central] {
            return std::make_shared<DfuRepository>(
                std::make_shared<DfuTypeDataSource>(central), central, fastUpdates());
        });
        sl().registerSingleton<FilePicker>(picker);

        harness = std::make_unique<QuickHarness>();
        harness->singleton<ThemeController>("Theme")->setTimings(ThemeTimings{0ms});
        ASSERT_NE(harness->loadAppRoot(), nullptr) << harness->errors().toStdString();
        messages = std::make_unique<QStringList>();
        QObject::connect(harness->singleton<SnackBarMessenger>("SnackBarMessenger"), &SnackBarMessenger::shown,
            [list = messages.get()](const QString& text) { list->append(text); });
    }

    // Connects `id` through the connection manager, then opens its update page.
    void openPage(const char* id)
    {
        deviceId = QString::fromLatin1(id);
        runTask(sl().get<IConnectRepository>()->connect(DeviceKey{deviceId}), 30s);
        ASSERT_TRUE(radio.central->isConnected(deviceId));
        router()->go(QStringLiteral("/deviceSetting/dfu?id=")
                + QString(deviceId).replace(QLatin1Char(':'), QStringLiteral("%3A")),
            deviceValue(UnknownDevice(DeviceKey{deviceId}, Metrics{})));
        ASSERT_TRUE(harness->waitFor([&] { return harness->find(QStringLiteral("startDfuButton")) != nullptr; }))
            << harness->errors().toStdString();
        // the page stack swallows clicks while the page slides in
        ASSERT_TRUE(harness->waitFor([&] { return stackIdle(); }));
        waitForConnectPage();
    }

    // The connect page under the update page opens its own link; the update waits for it.
    void waitForConnectPage()
    {
        QQuickItem* connectPage = harness->find(QStringLiteral("connectPage"), nullptr, false);
        if (connectPage == nullptr)
            return;
        for (QObject* child : connectPage->children()) {
            if (child->inherits("korvane::ConnectBlocAdapter")) {
                ASSERT_TRUE(harness->waitFor(
                    [&] { return child->property("state").toString() == QStringLiteral("ConnectSuccessful"); }, 30s))
                    << child->property("state").toString().toStdString() << " "
                    << child->property("message").toString().toStdString();
            }
        }
    }

    bool stackIdle()
    {
        QQuickItem* stack = harness->find(QStringLiteral("pageStack"));
        return stack != nullptr && !stack->property("busy").toBool();
    }
    Router* router() { return harness->singleton<Router>("Router"); }
    QObject* findBloc()
    {
        QQuickItem* scaffold = harness->find(QStringLiteral("dfuScaffold"));
        if (scaffold == nullptr)
            return nullptr;
        // the page keeps it among the non-visual objects of its content item
        for (QObject* child : scaffold->findChildren<QObject*>()) {
            if (child->inherits("korvane::DfuBlocAdapter"))
                return child;
        }
        return nullptr;
    }
    QString state()
    {
        QObject* adapter = findBloc();
        return adapter ? adapter->property("state").toString() : QString();
    }
    QString fileText()
    {
        QQuickItem* text = harness->find(QStringLiteral("fileText"));
        return text ? text->property("text").toString() : QString();
    }
    bool startEnabled()
    {
        QQuickItem* button = harness->find(QStringLiteral("startDfuButton"));
        return button != nullptr && button->isEnabled();
    }
    QColor barColour()
    {
        QQuickItem* fill = harness->find(QStringLiteral("dfuProgressFill"));
        return fill ? fill->property("color").value<QColor>() : QColor();
    }
    // a colour of the current palette by its role ("error", "primary", …)
    QColor palette(const char* role)
    {
        const AppColors colors = harness->singleton<ThemeController>("Theme")->colors();
        const int index = AppColors::staticMetaObject.indexOfProperty(role);
        return index < 0 ? QColor() : AppColors::staticMetaObject.property(index).readOnGadget(&colors).value<QColor>();
    }
    // picks the next scripted outcome through the page's button
    void pick()
    {
        const int before = picker->pickCount();
        ASSERT_TRUE(harness->click(QStringLiteral("selectFileButton")));
        ASSERT_TRUE(harness->waitFor([&] { return picker->pickCount() > before; }));
        harness->settle();
    }
    PickedFile fileOnDisk(const QString& name, const QByteArray& bytes)
    {
        const QString path = writeFile(folder->filePath(name), bytes);
        return PickedFile{path, name, bytes.size()};
    }
    void screenshot(const QString& name, std::chrono::milliseconds settleLimit = std::chrono::seconds(5))
    {
        harness->screenshot(QStringLiteral("dfu"), name, settleLimit);
    }
    // the reason shown under a failed bar; empty when none is shown
    QString failureReasonText()
    {
        QQuickItem* text = harness->find(QStringLiteral("dfuFailureReason"));
        return text != nullptr && text->isVisible() ? text->property("text").toString() : QString();
    }

    std::unique_ptr<QTemporaryDir> folder;
    std::shared_ptr<FakePreferencesStore> store;
    std::shared_ptr<ScriptedFilePicker> picker = std::make_shared<ScriptedFilePicker>();
    DfuTestRadio radio;
    std::unique_ptr<QuickHarness> harness;
    std::unique_ptr<QStringList> messages;
    QString deviceId;
};

} // namespace

TEST_F(DfuPageViews, PicksAreCheckedAndARefusedOrCancelledPickKeepsTheEarlierFile)
{
    start(QStringLiteral("en"), {firmwareDevice(kOtaDeviceId, kSilabsOtaProfile)});
    openPage(kOtaDeviceId);
    EXPECT_EQ(fileText(), QStringLiteral("No file selected"));
    EXPECT_FALSE(startEnabled());
    EXPECT_NE(harness->findText(QStringLiteral("Device Firmware Update (DFU)")), nullptr);

    picker->pushFile(PickedFile{QStringLiteral("/fw/IMAGE.GBL"), QStringLiteral("IMAGE.GBL"), 2048});
    pick();
    EXPECT_EQ(state(), QStringLiteral("DfuFileSelected"));
    EXPECT_EQ(fileText(), QStringLiteral("IMAGE.GBL (2048 B)"));
    EXPECT_TRUE(startEnabled());

    picker->pushFile(PickedFile{QStringLiteral("/fw/firmware"), QStringLiteral("firmware"), 10});
    pick();
    EXPECT_EQ(messages->value(0), QStringLiteral("Only .zip and .gbl firmware files can be selected."));
    EXPECT_EQ(fileText(), QStringLiteral("IMAGE.GBL (2048 B)"));
    EXPECT_TRUE(startEnabled());

    picker->pushCancel();
    pick();
    EXPECT_EQ(messages->size(), 1);
    EXPECT_EQ(state(), QStringLiteral("DfuFileSelected"));
    EXPECT_EQ(fileText(), QStringLiteral("IMAGE.GBL (2048 B)"));

    picker->pushFailure(QStringLiteral("the dialog failed"));
    pick();
    EXPECT_EQ(
        messages->value(1), QStringLiteral("Could not read the selected file. Try choosing it from another folder."));
    EXPECT_EQ(fileText(), QStringLiteral("IMAGE.GBL (2048 B)"));
    EXPECT_TRUE(startEnabled());
}

TEST_F(DfuPageViews, AnOtaUpdateShowsItsPercentagesThenGoesHomeWithTheCompletionMessage)
{
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ru")}) {
        SCOPED_TRACE(language.toStdString());
        TearDown();
        SetUp();
        picker = std::make_shared<ScriptedFilePicker>();
        start(language, {firmwareDevice(kOtaDeviceId, kSilabsOtaProfile)});
        openPage(kOtaDeviceId);
        screenshot(QStringLiteral("dfu_page_before_") + language);

        // about a hundred packets, so that the page can be seen mid-way
        const QByteArray image = gblImage(24'000);
        picker->pushFile(fileOnDisk(QStringLiteral("sensor.gbl"), image));
        pick();
        harness->settle(400ms);
        screenshot(QStringLiteral("dfu_page_selected_") + language);

        QList<int> percents;
        bool shotDuring = false;
        QObject* adapter = findBloc();
        ASSERT_NE(adapter, nullptr);
        // note every percentage the page shows and take one picture mid-way
        // pressed without settling: the progress bar animates all through the update, which the
        // page is watched for
        ASSERT_TRUE(harness->tap(harness->find(QStringLiteral("startDfuButton"))));
        const bool done = harness->waitFor(
            [&] {
                QObject* current = findBloc();
                QQuickItem* shown = harness->find(QStringLiteral("dfuPercent"));
                if (current != nullptr && shown != nullptr
                    && current->property("state").toString() == QStringLiteral("DfuProgresChanged")) {
                    const QString text = shown->property("text").toString();
                    EXPECT_TRUE(text.endsWith(QStringLiteral(" %"))) << text.toStdString();
                    const int p = text.section(QLatin1Char(' '), 0, 0).toInt();
                    if (percents.isEmpty() || percents.last() != p)
                        percents.append(p);
                    if (!shotDuring && p >= 20) {
                        // the bar keeps moving: a picture after a short while, not after the update
                        harness->settle(350ms);
                        screenshot(QStringLiteral("dfu_page_during_") + language, 50ms);
                        shotDuring = true;
                    }
                }
                return router()->location() == QStringLiteral("/");
            },
            30s);
        ASSERT_TRUE(done) << state().toStdString();
        EXPECT_TRUE(shotDuring);
        ASSERT_FALSE(percents.isEmpty());
        EXPECT_EQ(percents.first(), 0);
        EXPECT_GT(percents.size(), 1);
        EXPECT_EQ(radio.targets->ota(QString::fromLatin1(kOtaDeviceId))->receivedImages.value(0), image);
        EXPECT_EQ(messages->value(0),
            language == QLatin1String("ru") ? QStringLiteral("Обновление завершено")
                                            : QStringLiteral("Update completed"));
        ASSERT_TRUE(harness->waitFor([&] { return harness->find(QStringLiteral("dfuPage")) == nullptr; }));
        // the detached task released the link
        EXPECT_TRUE(harness->waitFor([&] { return !radio.central->isConnected(deviceId); }, 10s));
        harness->settle(350ms);
        screenshot(QStringLiteral("dfu_page_after_") + language);
    }
}

TEST_F(DfuPageViews, ANordicDeviceRefusesAGblFileWithItsRussianText)
{
    start(QStringLiteral("ru"), {firmwareDevice(kNordicDeviceId, kNordicDfuProfile)});
    openPage(kNordicDeviceId);
    picker->pushFile(fileOnDisk(QStringLiteral("image.gbl"), patternBytes(500)));
    pick();
    ASSERT_TRUE(harness->click(QStringLiteral("startDfuButton")));
    ASSERT_TRUE(harness->waitFor([&] { return state() == QStringLiteral("DfuprogressError"); }, 30s));
    EXPECT_EQ(messages->value(0), QStringLiteral("Для Nordic DFU требуется файл прошивки с расширением .zip"));
    EXPECT_NE(harness->findText(QStringLiteral("Выбрать файл")), nullptr);
    ASSERT_TRUE(harness->waitFor([&] { return barColour() == palette("error"); }));
    EXPECT_TRUE(radio.targets->nordic(QString::fromLatin1(kNordicDeviceId))->receivedImages().isEmpty());
}

TEST_F(DfuPageViews, ANordicFailureShowsTheErrorColourWithoutAMessage)
{
    start(QStringLiteral("en"),
        {firmwareDevice(kNordicDeviceId, kNordicDfuProfile, {{"corruptFirmwareOffset", 9000}, {"corruptTimes", 2}})});
    openPage(kNordicDeviceId);
    const PackageFixture package = writeApplicationPackage(folder->filePath(QStringLiteral("app.zip")), 20'000);
    picker->pushFile(PickedFile{package.path, QStringLiteral("app.zip"), QFileInfo(package.path).size()});
    pick();
    ASSERT_TRUE(harness->click(QStringLiteral("startDfuButton")));
    ASSERT_TRUE(harness->waitFor([&] { return state() == QStringLiteral("DfuprogressError"); }, 30s))
        << state().toStdString();
    QObject* adapter = findBloc();
    EXPECT_GT(adapter->property("percent").toInt(), 0);
    EXPECT_FALSE(adapter->property("message").isValid());
    ASSERT_TRUE(harness->waitFor([&] { return barColour() == palette("error"); }));
    harness->settle(350ms);
    EXPECT_TRUE(messages->isEmpty()) << messages->join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(adapter->property("failureReason").toString(), QStringLiteral("checksum"));
    EXPECT_EQ(failureReasonText(), QStringLiteral("The firmware arrived damaged. Try again."));
    // the icon keeps the accent colour it took when the update started
    QQuickItem* icon = harness->find(QStringLiteral("dfuIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->property("color").value<QColor>(), palette("primary"));
    screenshot(QStringLiteral("dfu_page_nordic_failure_en"));
    sl().get<ThemeNotifier>()->chooseThemeMode(QStringLiteral("dark"));
    harness->settle(350ms);
    EXPECT_EQ(barColour(), palette("error"));
    screenshot(QStringLiteral("dfu_page_nordic_failure_dark_en"));
    // a new pick is possible; the update can start again
    picker->pushFile(PickedFile{package.path, QStringLiteral("app.zip"), QFileInfo(package.path).size()});
    pick();
    EXPECT_TRUE(startEnabled());
    harness->settle(400ms);
    EXPECT_EQ(harness->find(QStringLiteral("dfuProgressBar")), nullptr);
    screenshot(QStringLiteral("dfu_page_nordic_repicked_dark_en"));
}

TEST_F(DfuPageViews, ANordicDeviceThatDoesNotEnterItsBootloaderIsToldUnderTheBarInEitherLanguage)
{
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("en"), QStringLiteral("The device did not enter its bootloader.")},
        {QStringLiteral("ru"), QStringLiteral("Устройство не перешло в режим загрузчика.")},
    };
    for (const auto& entry : cases) {
        // named copies: clang 14 cannot capture structured bindings in the lambdas below
        const QString language = entry.first;
        const QString text = entry.second;
        SCOPED_TRACE(language.toStdString());
        TearDown();
        SetUp();
        picker = std::make_shared<ScriptedFilePicker>();
        start(language, {firmwareDevice(kNordicDeviceId, kNordicDfuProfile, {{"bootloaderStartFails", true}})});
        openPage(kNordicDeviceId);
        const PackageFixture package = writeApplicationPackage(folder->filePath(QStringLiteral("app.zip")), 4000);
        picker->pushFile(PickedFile{package.path, QStringLiteral("app.zip"), QFileInfo(package.path).size()});
        pick();
        EXPECT_EQ(failureReasonText(), QString());
        ASSERT_TRUE(harness->click(QStringLiteral("startDfuButton")));
        ASSERT_TRUE(harness->waitFor([&] { return state() == QStringLiteral("DfuprogressError"); }, 30s))
            << state().toStdString();
        ASSERT_TRUE(harness->waitFor([&] { return failureReasonText() == text; })) << failureReasonText().toStdString();
        EXPECT_TRUE(messages->isEmpty()) << messages->join(QLatin1Char('|')).toStdString();
        // the screenshot shows the bar once it has taken the error colour
        ASSERT_TRUE(harness->waitFor([&] { return barColour() == palette("error"); }));
        screenshot(QStringLiteral("dfu_page_nordic_no_bootloader_") + language);
    }
}
