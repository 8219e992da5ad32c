/*
 * Drives the firmware update page inside the real application root, over simulated Bluetooth
 * devices, and compares what the user sees with what the device received. A test calls start() to
 * fill the service locator and load the interface, then openPage() to connect the device and
 * navigate, then queues file picker outcomes and presses the page's buttons. Results are read back
 * from the bloc adapter's properties, named Quick items, the collected snack bar texts and the
 * radio's targets. The locator is shared by the whole process, so it is emptied around a test and
 * has to be filled before the root loads.
 */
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
#include "app/features/dfu/data/running_updates.h"
#include "app/ota_updater/silicon_labs_consts.h"
#include "platform/app_dirs/app_dirs.h"
#include "app/l10n/locale_notifier.h"
#include "app/routes.h"
#include "platform/file_picker/scripted_file_picker.h"
#include "tests/dfu/support/dfu_fixtures.h"
#include "tests/dfu/support/dfu_test_radio.h"
#include "tests/shell/fake_preferences_store.h"
#include "tests/support/quick/quick_harness.h"
#include "tests/support/run_task.h"
#include "tests/support/spin.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::test;
using namespace std::chrono_literals;

namespace {

// The pauses shrink to tens of milliseconds so that a whole update fits into the 30 s waits below.
// The response and scan limits stay at whole seconds, as they cost time only when an answer fails
// to come.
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
    // The tests that loop over languages call this again by hand after TearDown(), so it may not
    // rely on a new fixture object. It leaves three fields alone: start() replaces radio,
    // openPage() sets deviceId, and the loops assign a new picker themselves.
    void SetUp() override
    {
        // The locator outlives the fixture, so anything an earlier test registered would still be
        // there when start() adds its own services.
        sl().reset();
        folder = std::make_unique<QTemporaryDir>();
        store = std::make_shared<FakePreferencesStore>();
        // Put in the store before start() builds the cache and the root, so whatever reads it
        // during loading finds false and not a missing value.
        store->values.insert(firstLaunchPreference, false);
        // the application's folders (the firmware samples are written there) in a fresh folder
        dataDir = std::make_unique<QTemporaryDir>();
        // The variable belongs to the process, so it is set before the root loads and removed
        // again in TearDown(). qputenv takes bytes, hence the conversion to the file system's
        // encoding.
        qputenv(appdirs::dataDirVariable, QFile::encodeName(dataDir->path()));
    }
    void TearDown() override
    {
        // The pages go first, while the services they were built from are still registered.
        harness.reset();
        sl().reset();
        qunsetenv(appdirs::dataDirVariable);
    }

    // The page's module keeps this repository (it registers one only when none is there; leaving
    // the page removes it).
    void registerRepository()
    {
        // The factory runs at the first request, so RunningUpdates has to be registered by then
        // and not yet when this method is called. The central is copied into the lambda, which
        // therefore does not depend on the radio field later on.
        sl().registerLazySingleton<IDfuRepository>([central = radio.central] {
            return std::make_shared<DfuRepository>(std::make_shared<DfuTypeDataSource>(central), central, fastUpdates(),
                systemClock(), sl().get<RunningUpdates>());
        });
    }

    void start(const QString& language, QList<SimulatedDeviceConfig> devices)
    {
        // The language is stored before LocaleNotifier is created, so the page is in that language
        // from its first text on.
        store->values.insert(LocaleNotifier::preferenceKey, language);
        radio = makeDfuTestRadio(std::move(devices));
        auto cache = cacheOver(store);
        sl().registerSingleton<SharedPreferencesWithCache>(cache);
        sl().registerSingleton<LocaleNotifier>(std::make_shared<LocaleNotifier>(cache));
        sl().registerSingleton<ThemeNotifier>(std::make_shared<ThemeNotifier>(cache));
        sl().registerSingleton<BleCentral>(radio.central);
        // Has to finish before the lines below, which remove two of the registrations it makes and
        // fetch DeviceScanner from the locator.
        runTask(initializeBluetoothModule(sl()));
        // the connection manager at a twentieth of its pauses; its whole limit stays, as the steps'
        // own work does not shrink with the pauses (a sanitized build is many times slower)
        sl().unregister<ConnectDataSource>();
        // Both entries are replaced together: the repository wraps the data source, so keeping the
        // module's repository would leave its slower connection manager in use.
        sl().unregister<IConnectRepository>();
        auto connectTiming = LocalBluetoothConnectTiming{}.scaled(0.05);
        // Taken from a newly built default timing, so the limit is the unscaled one whatever
        // scaled() did to it.
        connectTiming.wholeConnect = LocalBluetoothConnectTiming{}.wholeConnect;
        auto connect = std::make_shared<LocalBluetoothConnect>(radio.central, sl().get<DeviceScanner>(), connectTiming);
        sl().registerSingleton<ConnectDataSource>(connect);
        sl().registerSingleton<IConnectRepository>(std::make_shared<BluetoothConnectRepository>(connect));
        registerRepository();
        // Registers the picker the field holds at this moment. A test that wants a new one assigns
        // it before calling start(), or the page would go on using the old one.
        sl().registerSingleton<FilePicker>(picker);

        harness = std::make_unique<QuickHarness>();
        // Set before the root loads, so that comparisons with palette() do not meet a theme that
        // is still changing.
        harness->singleton<ThemeController>("Theme")->setTimings(ThemeTimings{0ms});
        ASSERT_NE(harness->loadAppRoot(), nullptr) << harness->errors().toStdString();
        messages = std::make_unique<QStringList>();
        // The lambda holds a bare pointer to the list, so the list has to live as long as the
        // messenger can emit. Since messages is declared after harness, it would be destroyed
        // first; TearDown() resetting the harness by hand keeps the order right.
        QObject::connect(harness->singleton<SnackBarMessenger>("SnackBarMessenger"), &SnackBarMessenger::shown,
            [list = messages.get()](const QString& text) { list->append(text); });
    }

    // Connects `id` through the connection manager, then opens its update page.
    void openPage(const char* id)
    {
        deviceId = QString::fromLatin1(id);
        // Connecting runs through the manager with the shortened pauses but its full overall
        // limit, so the wait here is a generous 30 s.
        runTask(sl().get<IConnectRepository>()->connect(DeviceKey{deviceId}), 30s);
        ASSERT_TRUE(radio.central->isConnected(deviceId));
        // The id becomes a query value, so its colons are escaped: "AA:BB" turns into "AA%3ABB".
        // The device itself travels beside the route as a value with empty metrics.
        router()->go(QStringLiteral("/deviceSetting/dfu?id=")
                + QString(deviceId).replace(QLatin1Char(':'), QStringLiteral("%3A")),
            deviceValue(UnknownDevice(DeviceKey{deviceId}, Metrics{})));
        // The start button appearing is the sign that the page has loaded; QML errors are printed
        // if it does not.
        ASSERT_TRUE(harness->waitFor([&] { return harness->find(QStringLiteral("startDfuButton")) != nullptr; }))
            << harness->errors().toStdString();
        // the page stack swallows clicks while the page slides in
        ASSERT_TRUE(harness->waitFor([&] { return stackIdle(); }));
        // Comes last, so that a test starts its update only when the page below no longer has a
        // connection of its own in progress.
        waitForConnectPage();
    }

    // The connect page under the update page opens its own link; the update waits for it.
    void waitForConnectPage()
    {
        // Without a connect page in the stack there is no second link to wait for.
        QQuickItem* connectPage = harness->find(QStringLiteral("connectPage"), nullptr, false);
        if (connectPage == nullptr)
            return;
        for (QObject* child : connectPage->children()) {
            // The adapter is recognised by its qualified class name through the meta-object and
            // read through properties, so this test needs neither its header nor a cast. The name
            // has to include the namespace.
            if (child->inherits("korvane::ConnectBlocAdapter")) {
                // On a timeout the adapter's own state and message are printed, which tells a
                // refused connection from a slow one.
                ASSERT_TRUE(harness->waitFor(
                    [&] { return child->property("state").toString() == QStringLiteral("ConnectSuccessful"); }, 30s))
                    << child->property("state").toString().toStdString() << " "
                    << child->property("message").toString().toStdString();
            }
        }
    }

    // A stack that cannot be found counts as not idle, so a wait continues instead of passing too
    // early.
    bool stackIdle()
    {
        QQuickItem* stack = harness->find(QStringLiteral("pageStack"));
        return stack != nullptr && !stack->property("busy").toBool();
    }
    Router* router() { return harness->singleton<Router>("Router"); }
    // Looks the adapter up afresh at every call, because it goes away with the page. Waits that
    // last until the page has left call this again and take null to mean that there is nothing to
    // read.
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
    // Empty once the page or its adapter is gone, so a comparison with a state name then simply
    // fails. The names are compared letter by letter, so the tests use the adapter's spellings,
    // such as DfuProgresChanged and DfuprogressError, exactly.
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
    // isEnabled() also takes the parents into account, so a button inside a disabled area counts
    // as disabled, and so does a missing one.
    bool startEnabled()
    {
        QQuickItem* button = harness->find(QStringLiteral("startDfuButton"));
        return button != nullptr && button->isEnabled();
    }
    // Without a bar the result is an invalid colour, which differs from every real palette colour,
    // so a wait for the error colour cannot end before the bar exists.
    QColor barColour()
    {
        QQuickItem* fill = harness->find(QStringLiteral("dfuProgressFill"));
        return fill ? fill->property("color").value<QColor>() : QColor();
    }
    // a colour of the current palette by its role ("error", "primary", …)
    QColor palette(const char* role)
    {
        // AppColors is a gadget and not a QObject, so the property is read through its static
        // meta-object from this copy. The role has to be the exact property name: an unknown one
        // gives an invalid colour, the same value barColour() returns without a bar.
        const AppColors colors = harness->singleton<ThemeController>("Theme")->colors();
        const int index = AppColors::staticMetaObject.indexOfProperty(role);
        return index < 0 ? QColor() : AppColors::staticMetaObject.property(index).readOnGadget(&colors).value<QColor>();
    }
    // picks the next scripted outcome through the page's button
    void pick()
    {
        // The caller queues the outcome first. The count is read before the click because the
        // picker may answer during it; the wait then needs one pick more than before. Settling
        // afterwards gives the page time to act on the outcome, which the count alone does not
        // show.
        const int before = picker->pickCount();
        ASSERT_TRUE(harness->click(QStringLiteral("selectFileButton")));
        ASSERT_TRUE(harness->waitFor([&] { return picker->pickCount() > before; }));
        harness->settle();
    }
    PickedFile fileOnDisk(const QString& name, const QByteArray& bytes)
    {
        // The file really exists, so the page can check its contents, and the reported size is
        // that of the bytes written.
        const QString path = writeFile(folder->filePath(name), bytes);
        return PickedFile{path, name, bytes.size()};
    }
    // A page that keeps animating does not come to rest, so a picture taken during an update
    // passes a short limit in place of the default five seconds.
    void screenshot(const QString& name, std::chrono::milliseconds settleLimit = std::chrono::seconds(5))
    {
        harness->screenshot(QStringLiteral("dfu"), name, settleLimit);
    }
    // the reason shown under a failed bar; empty when none is shown
    QString failureReasonText()
    {
        QQuickItem* text = harness->find(QStringLiteral("dfuFailureReason"));
        // The item may exist while hidden, so its text counts only when it is visible.
        return text != nullptr && text->isVisible() ? text->property("text").toString() : QString();
    }

    // Holds the firmware files a test writes. QTemporaryDir deletes its directory when it is
    // destroyed, so a new SetUp() also clears the files of the previous pass.
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<QTemporaryDir> dataDir;
    std::shared_ptr<FakePreferencesStore> store;
    // Created with the fixture and not in SetUp(), so a test can queue outcomes on it at any time.
    // Its pick count carries on until a new picker is assigned.
    std::shared_ptr<ScriptedFilePicker> picker = std::make_shared<ScriptedFilePicker>();
    // central is the radio the application talks to; targets is the far side, where a test reads
    // what the simulated device received.
    DfuTestRadio radio;
    std::unique_ptr<QuickHarness> harness;
    std::unique_ptr<QStringList> messages;
    QString deviceId;
};

} // namespace

// Queues four outcomes in turn: a valid file, a refused one, a cancelled dialog and a failing
// dialog. After the last three, the first file has to be still shown and the start button still
// enabled.
TEST_F(DfuPageViews, PicksAreCheckedAndARefusedOrCancelledPickKeepsTheEarlierFile)
{
    start(QStringLiteral("en"), {firmwareDevice(kOtaDeviceId, kSilabsOtaProfile)});
    openPage(kOtaDeviceId);
    EXPECT_EQ(fileText(), QStringLiteral("No file selected"));
    EXPECT_FALSE(startEnabled());
    EXPECT_NE(harness->findText(QStringLiteral("Device Firmware Update (DFU)")), nullptr);

    // The capital letters show that the extension is matched without regard to case. The name is
    // displayed as it was given.
    picker->pushFile(fileOnDisk(QStringLiteral("IMAGE.GBL"), gblImage(2048)));
    pick();
    EXPECT_EQ(state(), QStringLiteral("DfuFileSelected"));
    EXPECT_EQ(fileText(), QStringLiteral("IMAGE.GBL (2048 B)"));
    EXPECT_TRUE(startEnabled());

    // This path is not written to disk: the name without an extension is enough for the refusal.
    picker->pushFile(PickedFile{QStringLiteral("/fw/firmware"), QStringLiteral("firmware"), 10});
    pick();
    // value() returns an empty string when the index is out of range, so a missing message fails
    // the comparison and does not stop the program.
    EXPECT_EQ(messages->value(0), QStringLiteral("Only .zip and .gbl firmware files can be selected."));
    EXPECT_EQ(fileText(), QStringLiteral("IMAGE.GBL (2048 B)"));
    EXPECT_TRUE(startEnabled());

    picker->pushCancel();
    pick();
    // The one message is still that of the refused file: cancelling adds none.
    EXPECT_EQ(messages->size(), 1);
    EXPECT_EQ(state(), QStringLiteral("DfuFileSelected"));
    EXPECT_EQ(fileText(), QStringLiteral("IMAGE.GBL (2048 B)"));

    picker->pushFailure(QStringLiteral("the dialog failed"));
    pick();
    // The list keeps growing during the test, so the message of the failed dialog is the second
    // one, at index 1.
    EXPECT_EQ(
        messages->value(1), QStringLiteral("Could not read the selected file. Try choosing it from another folder."));
    EXPECT_EQ(fileText(), QStringLiteral("IMAGE.GBL (2048 B)"));
    EXPECT_TRUE(startEnabled());
}

// Runs one complete update per language and checks both ends: the percentages and message the user
// sees, and the image and link on the device's side.
TEST_F(DfuPageViews, AnOtaUpdateShowsItsPercentagesThenGoesHomeWithTheCompletionMessage)
{
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ru")}) {
        SCOPED_TRACE(language.toStdString());
        // The framework has already run SetUp() once, so each pass tears that down and builds
        // everything again. The second language then starts with an empty locator, new folders and
        // a picker whose count is zero.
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
        // The condition also serves as the observer: it is evaluated again and again until the
        // route is home, and notes the percentage on the way. This is sampling, so values can be
        // skipped, and the checks below ask only for a first value of 0 and more than one distinct
        // value.
        const bool done = harness->waitFor(
            [&] {
                QObject* current = findBloc();
                QQuickItem* shown = harness->find(QStringLiteral("dfuPercent"));
                // The label is read only in the progress state, because the lookups can return
                // null while the page is leaving.
                if (current != nullptr && shown != nullptr
                    && current->property("state").toString() == QStringLiteral("DfuProgresChanged")) {
                    const QString text = shown->property("text").toString();
                    EXPECT_TRUE(text.endsWith(QStringLiteral(" %"))) << text.toStdString();
                    // The part before the first space is the number: "42 %" gives 42.
                    const int p = text.section(QLatin1Char(' '), 0, 0).toInt();
                    // Repeated samples are dropped, so 0, 0, 3, 3, 7 is kept as 0, 3, 7.
                    if (percents.isEmpty() || percents.last() != p)
                        percents.append(p);
                    // Takes the first sample at 20 or above, since an exact value might be
                    // skipped: after 18 the next sample may be 23.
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
        // The device has to hold the same bytes as the file, which a finished progress bar alone
        // would not prove.
        EXPECT_EQ(radio.targets->ota(QString::fromLatin1(kOtaDeviceId))->receivedImages.value(0), image);
        EXPECT_EQ(messages->value(0),
            language == QLatin1String("ru") ? QStringLiteral("Обновление завершено")
                                            : QStringLiteral("Update completed"));
        // The route changes before the page has slid out, so its disappearance is waited for
        // separately.
        ASSERT_TRUE(harness->waitFor([&] { return harness->find(QStringLiteral("dfuPage")) == nullptr; }));
        // the detached task released the link
        EXPECT_TRUE(harness->waitFor([&] { return !radio.central->isConnected(deviceId); }, 10s));
        harness->settle(350ms);
        screenshot(QStringLiteral("dfu_page_after_") + language);
    }
}

// The pick itself succeeds, because the page accepts both file types before it knows what the
// device takes. The refusal comes after the start button, and nothing may have reached the device.
TEST_F(DfuPageViews, ANordicDeviceRefusesAGblFileWithItsRussianText)
{
    start(QStringLiteral("ru"), {firmwareDevice(kNordicDeviceId, kNordicDfuProfile)});
    openPage(kNordicDeviceId);
    picker->pushFile(fileOnDisk(QStringLiteral("image.gbl"), gblImage(500)));
    pick();
    ASSERT_TRUE(harness->click(QStringLiteral("startDfuButton")));
    ASSERT_TRUE(harness->waitFor([&] { return state() == QStringLiteral("DfuprogressError"); }, 30s));
    EXPECT_EQ(messages->value(0), QStringLiteral("Для Nordic DFU требуется файл прошивки с расширением .zip"));
    EXPECT_EQ(failureReasonText(),
        QStringLiteral("Это устройство принимает только пакеты прошивки .zip. Прошивка не передавалась."));
    EXPECT_NE(harness->findText(QStringLiteral("Выбрать файл")), nullptr);
    // The bar can reach its error colour later than the state changes, so the colour is waited for
    // and not compared once.
    ASSERT_TRUE(harness->waitFor([&] { return barColour() == palette("error"); }));
    EXPECT_TRUE(radio.targets->nordic(QString::fromLatin1(kNordicDeviceId))->receivedImages().isEmpty());
}

// The device is set to corrupt the firmware at offset 9000, twice. That lies inside the
// 20,000-byte application, so the update fails part-way and not at its start.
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
    // A percentage above zero shows that the failure came after sending had begun.
    EXPECT_GT(adapter->property("percent").toInt(), 0);
    // An invalid variant means that there is no message at all, which is different from an empty
    // one.
    EXPECT_FALSE(adapter->property("message").isValid());
    ASSERT_TRUE(harness->waitFor([&] { return barColour() == palette("error"); }));
    // A message could still follow the state change, so the page gets a moment before the list is
    // checked to be empty.
    harness->settle(350ms);
    EXPECT_TRUE(messages->isEmpty()) << messages->join(QLatin1Char('|')).toStdString();
    // The adapter carries a code that does not depend on the language; the page turns it into the
    // sentence checked next.
    EXPECT_EQ(adapter->property("failureReason").toString(), QStringLiteral("checksum"));
    EXPECT_EQ(failureReasonText(), QStringLiteral("The firmware arrived damaged. Try again."));
    // the icon keeps the accent colour it took when the update started
    QQuickItem* icon = harness->find(QStringLiteral("dfuIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->property("color").value<QColor>(), palette("primary"));
    screenshot(QStringLiteral("dfu_page_nordic_failure_en"));
    // The theme changes while the failed bar is on screen. palette() is read again below, so the
    // bar has to match the dark theme's error colour and not keep the light one.
    sl().get<ThemeNotifier>()->chooseThemeMode(QStringLiteral("dark"));
    harness->settle(350ms);
    EXPECT_EQ(barColour(), palette("error"));
    screenshot(QStringLiteral("dfu_page_nordic_failure_dark_en"));
    // a new pick is possible; the update can start again
    picker->pushFile(PickedFile{package.path, QStringLiteral("app.zip"), QFileInfo(package.path).size()});
    pick();
    EXPECT_TRUE(startEnabled());
    // Choosing a file again ends the display of the failed attempt, and the pause lets its bar
    // leave before the check that it is gone.
    harness->settle(400ms);
    EXPECT_EQ(harness->find(QStringLiteral("dfuProgressBar")), nullptr);
    screenshot(QStringLiteral("dfu_page_nordic_repicked_dark_en"));
}

// With bootloaderStartFails set, the update stops before any firmware is sent. The reason is
// expected under the bar and no snack bar message appears.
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
        // No reason may be visible before the start, so the text found later belongs to this
        // attempt.
        EXPECT_EQ(failureReasonText(), QString());
        ASSERT_TRUE(harness->click(QStringLiteral("startDfuButton")));
        ASSERT_TRUE(harness->waitFor([&] { return state() == QStringLiteral("DfuprogressError"); }, 30s))
            << state().toStdString();
        // The state can change before the text item is updated, hence a second wait; the text
        // actually shown is printed if it differs.
        ASSERT_TRUE(harness->waitFor([&] { return failureReasonText() == text; })) << failureReasonText().toStdString();
        EXPECT_TRUE(messages->isEmpty()) << messages->join(QLatin1Char('|')).toStdString();
        // the screenshot shows the bar once it has taken the error colour
        ASSERT_TRUE(harness->waitFor([&] { return barColour() == palette("error"); }));
        screenshot(QStringLiteral("dfu_page_nordic_no_bootloader_") + language);
    }
}

// While an update runs, the back arrow and Escape ask whether to stop it and leave; keeping on
// changes nothing. Stopping leaves the page, says so on the page below, and nothing more is sent
// once the write under way has ended. The device then takes a new update from the start.
TEST_F(DfuPageViews, LeavingARunningUpdateAsksFirstAndStopsIt)
{
    start(QStringLiteral("en"), {firmwareDevice(kOtaDeviceId, kSilabsOtaProfile, {{"otaMode", true}})});
    openPage(kOtaDeviceId);
    // The route of the page below has the same escaped id without the dfu part. Leaving has to end
    // there and not on the home page, where a completed update goes.
    const QString parent
        = QStringLiteral("/deviceSetting?id=") + QString(deviceId).replace(QLatin1Char(':'), QStringLiteral("%3A"));
    const QByteArray image = gblImage(24'000);
    picker->pushFile(fileOnDisk(QStringLiteral("relay.gbl"), image));
    pick();
    // the upload stops at its sixth packet until the test lets it go on
    const auto held = radio.central->holdWritesTo(SiliconLabsConsts::dataCharacteristic(), 5);
    ASSERT_TRUE(harness->click(QStringLiteral("startDfuButton")));
    // One waiting write means that the sixth packet is held, so the update stays in progress for
    // as long as the questions below take.
    ASSERT_TRUE(harness->waitFor([&] { return radio.central->waitingWrites() == 1; }, 30s)) << state().toStdString();
    harness->settle();

    ASSERT_TRUE(harness->click(QStringLiteral("backButton")));
    ASSERT_NE(harness->find(QStringLiteral("leaveUpdateQuestion")), nullptr) << "the arrow asks first";
    EXPECT_NE(harness->findText(QStringLiteral("Stop the update?")), nullptr);
    screenshot(QStringLiteral("dfu_page_leave_question_en"));
    ASSERT_TRUE(harness->click(QStringLiteral("keepUpdatingButton")));
    EXPECT_EQ(harness->find(QStringLiteral("leaveUpdateQuestion")), nullptr);
    // The progress state is unchanged after choosing to continue, so asking the question did not
    // disturb the update.
    EXPECT_EQ(state(), QStringLiteral("DfuProgresChanged"));

    harness->press(Qt::Key_Escape);
    ASSERT_TRUE(harness->waitFor([&] { return harness->find(QStringLiteral("leaveUpdateQuestion")) != nullptr; }))
        << "Escape asks first";
    // The page has to remain while the question is open; it leaves only after the answer.
    EXPECT_NE(harness->find(QStringLiteral("dfuPage")), nullptr);
    ASSERT_TRUE(harness->click(QStringLiteral("stopAndLeaveButton")));
    ASSERT_TRUE(harness->waitFor([&] { return harness->find(QStringLiteral("dfuPage")) == nullptr; }));
    EXPECT_EQ(router()->location().toStdString(), parent.toStdString());
    // The message appears on the page below, possibly after the update page has gone, so it is
    // waited for.
    EXPECT_TRUE(harness->waitFor([&] { return messages->size() == 1; }));
    EXPECT_EQ(messages->value(0),
        QStringLiteral(
            "Update stopped: nothing more is sent to the device. Start it again to install the new firmware."));

    // the write under way ends; nothing follows it
    const auto running = sl().get<RunningUpdates>();
    // The page is gone but the update still counts as running: stopping takes effect after the
    // write that is being held.
    EXPECT_TRUE(running->isRunning(deviceId));
    held->open();
    ASSERT_TRUE(harness->waitFor([&] { return !running->isRunning(deviceId); }, 10s));
    // Pending events are handled before counting, so a further write that was already queued would
    // show up in the number.
    drainEvents();
    // Five writes passed before the hold and the held one makes six. A seventh would mean that the
    // upload went on after the stop.
    EXPECT_EQ(radio.central->writesTo(), 6);
    const auto target = radio.targets->ota(deviceId);
    EXPECT_TRUE(target->receivedImages.isEmpty());
    // An end command for the unfinished image would be listed among the refusals, so the empty
    // list shows that none was sent.
    EXPECT_TRUE(target->refusals.isEmpty()) << "no end command";

    // a new update of the device starts afresh and completes
    messages->clear();
    // Leaving the page removed the repository. Without registering it again, the page's module
    // would add its own, without the short timings.
    registerRepository();
    openPage(kOtaDeviceId);
    picker->pushFile(fileOnDisk(QStringLiteral("relay.gbl"), image));
    pick();
    ASSERT_TRUE(harness->tap(harness->find(QStringLiteral("startDfuButton"))));
    ASSERT_TRUE(harness->waitFor([&] { return router()->location() == QStringLiteral("/"); }, 30s))
        << state().toStdString();
    // Exactly one image: the stopped attempt left nothing behind, and the second one arrived
    // whole.
    EXPECT_EQ(target->receivedImages, QList<QByteArray>{image});
}

// Files the device cannot take are refused before anything is sent, with the reason in the
// user's language: a damaged image at once when it is picked (the earlier file stays chosen), a
// package when the update finds that the device takes only images.
TEST_F(DfuPageViews, AFileTheDeviceCannotTakeIsRefusedWithTheReason)
{
    // picked is the snack bar message when the damaged image is chosen; refused is the text under
    // the bar after the start button is pressed.
    struct Case {
        QString language;
        QString picked;
        QString refused;
    };
    const QList<Case> cases = {
        {QStringLiteral("en"),
            QStringLiteral("The file is not a valid .gbl image: its checksum (CRC) does not match its contents. Choose "
                           "another file."),
            QStringLiteral("This device takes only .gbl firmware images. No firmware was sent.")},
        {QStringLiteral("ru"),
            QStringLiteral("Файл не является корректным образом .gbl: контрольная сумма (CRC) не совпадает с "
                           "содержимым. Выберите другой файл."),
            QStringLiteral("Это устройство принимает только образы прошивки .gbl. Прошивка не передавалась.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        TearDown();
        SetUp();
        picker = std::make_shared<ScriptedFilePicker>();
        start(c.language, {firmwareDevice(kOtaDeviceId, kSilabsOtaProfile)});
        openPage(kOtaDeviceId);
        const PackageFixture package = writeApplicationPackage(folder->filePath(QStringLiteral("app.zip")), 4000);
        const PickedFile zip{package.path, QStringLiteral("app.zip"), QFileInfo(package.path).size()};
        // The page accepts the package although this device takes images only. It becomes the
        // earlier file that the damaged image must not replace.
        picker->pushFile(zip);
        pick();
        QByteArray damaged = gblImage(4000);
        // XOR with 0x10 flips exactly one bit, so the byte is certain to change while the length
        // stays the same. The expected message names the checksum, so the chosen byte has to be
        // one whose change breaks nothing else.
        damaged[300] = char(damaged.at(300) ^ 0x10);
        picker->pushFile(fileOnDisk(QStringLiteral("damaged.gbl"), damaged));
        pick();
        EXPECT_EQ(messages->value(0), c.picked);
        // The package's size comes from the file on disk, so the expected text is built from it
        // and not written out.
        EXPECT_EQ(fileText(), QStringLiteral("app.zip (%1 B)").arg(zip.size));
        EXPECT_TRUE(startEnabled());
        screenshot(QStringLiteral("dfu_page_damaged_image_") + c.language);

        ASSERT_TRUE(harness->click(QStringLiteral("startDfuButton")));
        ASSERT_TRUE(harness->waitFor([&] { return state() == QStringLiteral("DfuprogressError"); }, 30s));
        ASSERT_TRUE(harness->waitFor([&] { return failureReasonText() == c.refused; }))
            << failureReasonText().toStdString();
        // Still the single message from the damaged image: the later refusal is shown only under
        // the bar.
        EXPECT_EQ(messages->size(), 1) << messages->join(QLatin1Char('|')).toStdString();
        const auto target = radio.targets->ota(deviceId);
        // No reboot and no image data show that the refusal came before the device was touched.
        EXPECT_EQ(target->reboots, 0);
        EXPECT_TRUE(target->image.isEmpty());
        ASSERT_TRUE(harness->waitFor([&] { return barColour() == palette("error"); }));
        screenshot(QStringLiteral("dfu_page_package_for_ota_") + c.language);
    }
}

// A package of several parts shows the part being sent, and its bar and percentage (of the whole
// update) never go back when the next part starts.
TEST_F(DfuPageViews, APackageOfSeveralPartsShowsThePartAndABarThatNeverFalls)
{
    start(QStringLiteral("en"), {firmwareDevice(kNordicDeviceId, kNordicDfuProfile)});
    openPage(kNordicDeviceId);
    // Three sizes go in, yet the page counts two parts and the device records two images.
    const PackageFixture package = writeFullPackage(folder->filePath(QStringLiteral("full.zip")), 6000, 2000, 16'000);
    picker->pushFile(PickedFile{package.path, QStringLiteral("full.zip"), QFileInfo(package.path).size()});
    pick();
    QList<int> percents;
    QStringList parts;
    ASSERT_TRUE(harness->tap(harness->find(QStringLiteral("startDfuButton"))));
    // As in the single-image test, the condition samples the page until the route is home.
    const bool done = harness->waitFor(
        [&] {
            QObject* adapter = findBloc();
            if (adapter != nullptr && adapter->property("running").toBool()) {
                const int percent = adapter->property("percent").toInt();
                // Only equal neighbours are dropped, so a fall stays visible: 40, 55, 55, 10 is
                // kept as 40, 55, 10 and fails the check below.
                if (percents.isEmpty() || percents.last() != percent)
                    percents.append(percent);
                QQuickItem* part = harness->find(QStringLiteral("dfuPart"));
                const QString text = part ? part->property("text").toString() : QString();
                // Since a changed text is added even if it was seen before, the exact two-entry
                // list also shows that the page does not return to part 1.
                if (!text.isEmpty() && (parts.isEmpty() || parts.last() != text))
                    parts.append(text);
            }
            return router()->location() == QStringLiteral("/");
        },
        30s);
    ASSERT_TRUE(done) << state().toStdString();
    EXPECT_EQ(parts, (QStringList{QStringLiteral("Part 1 of 2"), QStringLiteral("Part 2 of 2")}));
    // With fewer than three values the loop below would prove almost nothing.
    ASSERT_GT(percents.size(), 2);
    for (qsizetype i = 1; i < percents.size(); ++i) {
        EXPECT_GE(percents[i], percents[i - 1]) << "after " << percents[i - 1];
    }
    ASSERT_EQ(radio.targets->nordic(deviceId)->receivedImages().size(), 2);
}

// On the demo radio the file dialog first opens on the samples that come with the application,
// which its devices take; afterwards in the folder of the last file picked.
TEST_F(DfuPageViews, OnTheDemoRadioTheFileDialogOpensOnTheSamples)
{
    start(QStringLiteral("en"), {firmwareDevice(kOtaDeviceId, kSilabsOtaProfile)});
    openPage(kOtaDeviceId);
    // Cancelling makes the dialog record its start folder without choosing a file, so the default
    // folder can be read.
    picker->pushCancel();
    pick();
    const QString samples = picker->lastStartFolder();
    // The folder has to lie under this test's own data directory, which shows that the application
    // wrote the samples there.
    EXPECT_TRUE(samples.startsWith(dataDir->path())) << samples.toStdString();
    const QString relay = QDir(samples).filePath(QStringLiteral("relay-2.1.gbl"));
    ASSERT_TRUE(QFileInfo(relay).isFile()) << relay.toStdString();
    EXPECT_TRUE(QFileInfo(QDir(samples).filePath(QStringLiteral("probe-1.8.zip"))).isFile());

    // A .txt file is no firmware, but the pick still sets the folder in which the next dialog
    // opens.
    picker->pushFile(fileOnDisk(QStringLiteral("elsewhere.txt"), "notes"));
    pick();
    picker->pushFile(PickedFile{relay, QStringLiteral("relay-2.1.gbl"), QFileInfo(relay).size()});
    pick();
    // This is where the third dialog opened, so it reflects the second pick; the folder of the
    // sample itself would show only in a fourth dialog.
    EXPECT_EQ(picker->lastStartFolder(), QDir(folder->path()).absolutePath()) << "where the last file was picked";
    EXPECT_EQ(fileText(), QStringLiteral("relay-2.1.gbl (%1 B)").arg(QFileInfo(relay).size()));
    ASSERT_TRUE(harness->tap(harness->find(QStringLiteral("startDfuButton"))));
    ASSERT_TRUE(harness->waitFor([&] { return router()->location() == QStringLiteral("/"); }, 30s))
        << state().toStdString();
    QFile sample(relay);
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    // The sample is sent as it is on disk and the device accepts it, so the file is complete and
    // fits the device.
    EXPECT_EQ(radio.targets->ota(deviceId)->receivedImages, QList<QByteArray>{sample.readAll()});
}
