/*
 * Runs the application start-up against a real window and checks where it ends: on the error
 * screen when a stage hangs or fails, or at the application root. Each test hands a list of stages
 * to startWith, spins the event loop until the phase leaves SplashHeld, and then reads the
 * resulting items by object name. The service locator, the data folder variable and the failure
 * handler are shared by the process, so the fixture sets up the first two anew for each test.
 * Tests that need platform services register them before they start the stages. The last test
 * follows the state machines past the end of the run.
 */
#include "base/async/timeout.h"
#include "app/common/errors/error_handlers.h"
#include "app/common/geolocation/presentation/location_service_bloc_adapter.h"
#include "platform/preferences/shared_preferences_with_cache.h"
#include "app/common/router/app_state_machines.h"
#include "app/di/modules/core_module.h"
#include "app/features/bluetooth_status/presentation/bluetooth_status_bloc_adapter.h"
#include "app/pages/home/scan_bloc_adapter.h"
#include "app/features/device_user_data/presentation/device_user_data_bloc_adapter.h"
#include "app/features/location_status/presentation/location_status_bloc_adapter.h"
#include "app/features/permissions/presentation/bluetooth_permission_bloc_adapter.h"
#include "app/features/permissions/presentation/location_permission_bloc_adapter.h"
#include "app/startup/application_start_up.h"
#include "app/startup/init_dependencies.h"
#include "app/startup/platform_services.h"
#include "app/startup/qml_types.h"
#include "platform/app_dirs/app_dirs.h"
#include "platform/ble/ble_central.h"
#include "platform/preferences/preferences_store.h"
#include "app/app_entry.h"
#include "app/common/theme/app_theme.h"
#include "tests/support/gate.h"
#include "tests/support/message_capture.h"
#include "tests/support/run_task.h"

#include <QFile>
#include <QFont>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace korvane;
using namespace std::chrono_literals;
using korvane::test::drainEvents;
using korvane::test::spinUntil;

namespace {

// A fresh data folder and a clean service locator for each start-up.
class StartUpTest : public ::testing::Test {
protected:
    // The data folder variable is set before anything is registered, so services that look up
    // their folder find the temporary one. The locator is emptied here as well as in TearDown,
    // because earlier tests in the same process may have left registrations behind.
    void SetUp() override
    {
        ASSERT_TRUE(m_dataDir.isValid());
        qputenv(appdirs::dataDirVariable, m_dataDir.path().toUtf8());
        sl().reset();
        prepareViews();
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(640, 480);
    }
    void TearDown() override
    {
        // The window and its items go first, while the services are still registered.
        m_window.reset();
        sl().reset();
        qunsetenv(appdirs::dataDirVariable);
    }

    // starts with the radio of `option FILE` (the file holding `text`): the error screen shows the
    // file's path and each of `shownParts`
    void expectTheErrorScreenFor(
        const QString& option, const QString& fileName, const QByteArray& text, const QStringList& shownParts);

    // Takes the stages by value and starts at once. The caller gets a bare pointer; the last test
    // deletes it to end the run while the window still exists.
    ApplicationStartUp* startWith(std::vector<InitStage> stages, StartUpTimings timings = {})
    {
        auto* startUp = new ApplicationStartUp(m_window.get(), std::move(stages), timings);
        startUp->start();
        return startUp;
    }

    // Gives an empty string for a null root or an unknown object name, so a missing screen shows
    // up as a failed comparison and not as a crash.
    static QString textOf(QQuickItem* root, const char* objectName)
    {
        QObject* found = root ? root->findChild<QObject*>(QString::fromLatin1(objectName)) : nullptr;
        return found ? found->property("text").toString() : QString();
    }

    QTemporaryDir m_dataDir;
    std::unique_ptr<QQuickWindow> m_window;
};

// A stage that hangs until the test opens the gate, then notes that it completed.
QCoro::Task<> completeAfter(std::shared_ptr<bool> completed, std::shared_ptr<test::Gate> gate)
{
    co_await gate->pass();
    *completed = true;
}

} // namespace

TEST_F(StartUpTest, HangingStageEndsOnTheErrorScreenEvenWhenItCompletesLater)
{
    // Flag and gate are shared with the stage, which is still suspended when the start-up has
    // already given up on it.
    auto completed = std::make_shared<bool>(false);
    const auto gate = std::make_shared<test::Gate>();
    InitStage hanging = [completed, gate](ServiceLocator&) { return completeAfter(completed, gate); };
    // the start-up's own time limit races the stage, so it stays a short real time
    ApplicationStartUp* startUp = startWith({hanging}, StartUpTimings{20ms});
    // The time limit can only expire once the event loop runs, so right after start() the splash
    // is still held.
    EXPECT_EQ(startUp->phase(), ApplicationStartUp::Phase::SplashHeld);
    // the first frame is held back: nothing in the window, and the runner told to keep it hidden
    EXPECT_EQ(startUp->rootItem(), nullptr);
    EXPECT_TRUE(m_window->contentItem()->childItems().isEmpty());
    EXPECT_TRUE(m_window->property(KORVANE_FIRST_FRAME_HELD_PROPERTY).toBool());

    ASSERT_TRUE(spinUntil([&] { return startUp->phase() == ApplicationStartUp::Phase::Failed; }));
    // The limit is printed as hours, minutes, seconds and microseconds: 20 ms is 20000
    // microseconds, hence 0:00:00.020000.
    const QString expected = QStringLiteral("TimeoutException after 0:00:00.020000: ") + initTimeoutMessage;
    EXPECT_EQ(startUp->error().text, expected);
    QQuickItem* screen = startUp->rootItem();
    ASSERT_NE(screen, nullptr);
    // Once there is something to show, the mark that keeps the window hidden has to be cleared.
    EXPECT_FALSE(m_window->property(KORVANE_FIRST_FRAME_HELD_PROPERTY).toBool());
    EXPECT_EQ(textOf(screen, "title"), QStringLiteral("Ошибка запуска"));
    EXPECT_EQ(textOf(screen, "errorText"), expected);
    EXPECT_EQ(textOf(screen, "stackTraceLabel"), QStringLiteral("Stack trace:"));
    EXPECT_FALSE(textOf(screen, "stackTrace").isEmpty());
    EXPECT_EQ(m_window->contentItem()->childItems().size(), 1);

    // the abandoned registration ends later and changes nothing
    gate->open();
    ASSERT_TRUE(spinUntil([&] { return *completed; }));
    // Lets whatever the late completion might trigger run first; without this the checks below
    // could pass too early.
    drainEvents();
    EXPECT_EQ(startUp->phase(), ApplicationStartUp::Phase::Failed);
    // The same pointer as before, so the screen was neither replaced nor built again.
    EXPECT_EQ(startUp->rootItem(), screen);
    EXPECT_EQ(m_window->contentItem()->childItems().size(), 1);
}

TEST_F(StartUpTest, FailingStageShowsItsErrorAndStopsTheSequence)
{
    // A type of its own, to see how the screen names an error derived from AppException.
    struct BrokenStore : AppException {
        BrokenStore()
            : AppException(QStringLiteral("box cannot be opened"))
        {
        }
    };
    bool laterStageRan = false;
    std::vector<InitStage> stages{
        [](ServiceLocator&) -> QCoro::Task<> {
            // The short sleep makes the error arrive through the event loop, after start() has
            // returned.
            co_await sleepFor(1ms);
            throw BrokenStore();
        },
        [&laterStageRan](ServiceLocator&) -> QCoro::Task<> {
            laterStageRan = true;
            // Makes the lambda a coroutine; without it there would be no task to return.
            co_return;
        },
    };
    ApplicationStartUp* startUp = startWith(stages);
    ASSERT_TRUE(spinUntil([&] { return startUp->phase() == ApplicationStartUp::Phase::Failed; }));
    // The text starts with the base type's name, AppException, and not with BrokenStore.
    EXPECT_EQ(textOf(startUp->rootItem(), "errorText"), QStringLiteral("AppException: box cannot be opened"));
    EXPECT_FALSE(laterStageRan);
}

// A missing environment file must not count as a failed stage: start-up goes on to Running with
// the core services registered.
TEST_F(StartUpTest, MissingEnvironmentFileStillReachesTheApplicationRoot)
{
    registerPlatformServices({QStringLiteral("--demo")});
    EXPECT_TRUE(sl().isRegistered<BleCentral>());
    ASSERT_TRUE(sl().isRegistered<PreferencesStore>());

    std::vector<InitStage> stages = registrationStages();
    const QString missing = m_dataDir.filePath(QStringLiteral("no-such.env"));
    // Only the first stage is swapped, for core services pointed at a file that was never created
    // in the fresh folder. The other stages stay as registrationStages gives them, so this relies
    // on core services being first in that list.
    stages.front()
        = [missing](ServiceLocator& locator) { return initializeCoreServices(locator, CoreServicesOptions{missing}); };
    ApplicationStartUp* startUp = startWith(stages);
    // Waits for any outcome rather than for Running, so that a failure is reported with its error
    // text instead of as a timeout.
    ASSERT_TRUE(spinUntil([&] { return startUp->phase() != ApplicationStartUp::Phase::SplashHeld; }));
    ASSERT_EQ(startUp->phase(), ApplicationStartUp::Phase::Running) << startUp->error().text.toStdString();
    EXPECT_NE(startUp->rootItem(), nullptr);
    EXPECT_TRUE(sl().isRegistered<SharedPreferencesWithCache>());

    // the crash reporter writes into the application data folder
    auto reporter = std::dynamic_pointer_cast<JsonLinesCrashReporter>(FailureHandler::instance().crashReporter());
    // The cast gives null when another kind of crash reporter is installed.
    ASSERT_NE(reporter, nullptr);
    EXPECT_TRUE(reporter->filePath().startsWith(m_dataDir.path()));
}

TEST_F(StartUpTest, TheErrorScreenStandsOutsideTheThemeWithItsOwnSizes)
{
    // Created before the start-up, so it also catches messages printed while the screen is being
    // built.
    test::MessageCapture capture; // binding loops and layout warnings
    m_window->resize(320, 200); // much smaller than the trace: the content scrolls
    struct LongError : AppException {
        LongError()
            : AppException(QStringLiteral("a long error text that wraps over several lines of the narrow window"))
        {
        }
    };
    std::vector<InitStage> stages{[](ServiceLocator&) -> QCoro::Task<> {
        co_await sleepFor(1ms);
        throw LongError();
    }};
    ApplicationStartUp* startUp = startWith(stages);
    ASSERT_TRUE(spinUntil([&] { return startUp->phase() == ApplicationStartUp::Phase::Failed; }));
    QQuickItem* screen = startUp->rootItem();
    ASSERT_NE(screen, nullptr);
    // Lets the layout settle, so sizes are final and late warnings have been captured.
    drainEvents();

    const AppFixedColors fixed;
    EXPECT_EQ(screen->property("color").value<QColor>(), fixed.startupBackground);
    // An item that is not found gives a default font, so the lookup itself never dereferences
    // null.
    const auto font = [&](const char* name) {
        QObject* item = screen->findChild<QObject*>(QString::fromLatin1(name));
        return item ? item->property("font").value<QFont>() : QFont();
    };
    EXPECT_EQ(font("errorText").pointSize(), 16);
    EXPECT_EQ(font("errorText").weight(), QFont::Medium);
    EXPECT_TRUE(font("stackTraceLabel").bold());
    EXPECT_EQ(font("stackTrace").pointSize(), 12);
    EXPECT_EQ(font("stackTrace").family(), QStringLiteral("monospace"));
    auto* content = screen->findChild<QQuickItem*>(QStringLiteral("errorContent"));
    ASSERT_NE(content, nullptr);
    // Content taller than its viewport is what makes it scroll in the 200 high window.
    EXPECT_GT(content->property("contentHeight").toReal(), content->height());
    // The long text has to wrap within the 320 wide window instead of widening the item.
    EXPECT_LE(screen->findChild<QQuickItem*>(QStringLiteral("errorText"))->width(), m_window->width());
    EXPECT_TRUE(capture.containing(QStringLiteral("Binding loop")).isEmpty())
        << capture.messages().join(u'\n').toStdString();
    EXPECT_TRUE(capture.containing(QStringLiteral("InitErrorScreen")).isEmpty())
        << capture.messages().join(u'\n').toStdString();
}

// A scenario or a recording that cannot be used ends start-up on the error screen naming the file and
// what is wrong in it, instead of a home page that searches for ever.
void StartUpTest::expectTheErrorScreenFor(
    const QString& option, const QString& fileName, const QByteArray& text, const QStringList& shownParts)
{
    const QString path = m_dataDir.filePath(fileName);
    QFile file(path);
    // A fatal assertion leaves only this helper, which is possible because it returns void.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    // Closing flushes the text to disk before the radio reads the file.
    file.close();

    const PlatformServicesReport platform = registerPlatformServices({option, path});
    // The radio's failure is handed to the stages, and through them it reaches the error screen.
    ApplicationStartUp* startUp = startWith(registrationStages(platform.radioFailure));
    ASSERT_TRUE(spinUntil([&] { return startUp->phase() != ApplicationStartUp::Phase::SplashHeld; }));
    ASSERT_EQ(startUp->phase(), ApplicationStartUp::Phase::Failed);
    const QString shown = textOf(startUp->rootItem(), "errorText");
    EXPECT_TRUE(shown.contains(path)) << shown.toStdString();
    for (const QString& part : shownParts)
        EXPECT_TRUE(shown.contains(part)) << shown.toStdString();
}

TEST_F(StartUpTest, AScenarioThatCannotBeUsedEndsOnTheErrorScreenNamingTheFileAndTheEntry)
{
    // The rejected key sits in the first device, so the message has to give both its place,
    // devices[0], and its spelling.
    expectTheErrorScreenFor(QStringLiteral("--scenario"), QStringLiteral("site.json"),
        R"({"devices": [{"id": "D4:3A:2C:10:00:01", "faults": {"conectFailures": 1}}]})",
        {QStringLiteral("devices[0]"), QStringLiteral("conectFailures")});
}

TEST_F(StartUpTest, ARecordingWithoutAUsableScanResultEndsOnTheErrorScreen)
{
    expectTheErrorScreenFor(QStringLiteral("--replay"), QStringLiteral("site.jsonl"),
        "not a recording\n{\"offsetMs\": \"soon\"}\n",
        {QStringLiteral("no usable scan result"), QStringLiteral("line 1")});
}

TEST_F(StartUpTest, RegistrationFailuresAreIndependent)
{
    // a broken scenario file fails the radio, but the preferences store is still registered
    registerPlatformServices({QStringLiteral("--scenario"), m_dataDir.filePath(QStringLiteral("missing.json"))});
    // Getting here also shows that the failed radio did not throw out of registerPlatformServices.
    EXPECT_FALSE(sl().isRegistered<BleCentral>());
    EXPECT_TRUE(sl().isRegistered<PreferencesStore>());
}

namespace {

// whether the machine behind an application-wide adapter is closed, asked after the adapter is gone
template <typename Adapter> std::function<bool()> closedProbe(QObject* adapter)
{
    // A null adapter or one of another type gives an empty function, which the caller can test
    // like a null pointer.
    auto* typed = qobject_cast<Adapter*>(adapter);
    if (typed == nullptr) {
        return nullptr;
    }
    // The closure keeps its own copy of what bloc() returns, so the question can be asked without
    // touching the deleted adapter.
    auto bloc = typed->bloc();
    return [bloc] { return bloc->isClosed(); };
}

} // namespace

TEST_F(StartUpTest, TheEndOfTheRunClosesEveryApplicationWideStateMachine)
{
    registerPlatformServices({QStringLiteral("--demo")});
    ApplicationStartUp* startUp = startWith(registrationStages());
    ASSERT_TRUE(spinUntil([&] { return startUp->phase() != ApplicationStartUp::Phase::SplashHeld; }));
    ASSERT_EQ(startUp->phase(), ApplicationStartUp::Phase::Running) << startUp->error().text.toStdString();
    // The machines belong to the start-up's own QML engine, so they are looked up there by QML
    // type.
    auto* machines
        = startUp->engine()->singletonInstance<AppStateMachines*>(qmlTypeId("Korvane.Common", 1, 0, "AppBlocs"));
    ASSERT_NE(machines, nullptr);

    struct Case {
        const char* name;
        // A plain function pointer is enough: each row names its adapter type through an instance
        // of closedProbe.
        std::function<bool()> (*probe)(QObject*);
    };
    const Case cases[] = {
        {"scanBloc", closedProbe<ScanBlocAdapter>},
        {"deviceUserDataBloc", closedProbe<DeviceUserDataBlocAdapter>},
        {"bluetoothPermissionBloc", closedProbe<BluetoothPermissionBlocAdapter>},
        {"locationPermissionBloc", closedProbe<LocationPermissionBlocAdapter>},
        {"locationServiceBloc", closedProbe<LocationServiceBlocAdapter>},
        {"bluetoothStatusBloc", closedProbe<BluetoothStatusBlocAdapter>},
        {"locationStatusBloc", closedProbe<LocationStatusBlocAdapter>},
    };
    std::vector<std::pair<const char*, std::function<bool()>>> closed;
    for (const Case& c : cases) {
        auto probe = c.probe(machines->value(QString::fromLatin1(c.name)).value<QObject*>());
        ASSERT_TRUE(probe) << c.name << " is not among the application's state machines";
        // Must be open now, or finding it closed after the run would prove nothing.
        EXPECT_FALSE(probe()) << c.name;
        closed.emplace_back(c.name, std::move(probe));
    }

    // From here on machines and the adapters are gone; only the probes may be used.
    delete startUp; // the end of the run: the views, then the engine and its singletons
    for (const auto& [name, probe] : closed) {
        EXPECT_TRUE(probe()) << name << " is still open";
    }
}
