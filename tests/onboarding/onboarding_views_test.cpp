/*
 * Drives the intro, settings and home panel views offscreen and checks that what they show and
 * allow follows the state behind them. The fixture fills the service locator as at start-up, swaps
 * in test doubles for preferences, permissions, location and the URL launcher, and only then
 * creates the QuickHarness that loads the QML. Tests change the state through the doubles, the
 * notifiers or the blocs, wait for the views to catch up, click, and read the result from item
 * properties or the doubles' counters.
 */
#include "platform/preferences/shared_preferences_with_cache.h"
#include "app/pages/settings/about_info.h"
#include "app/common/router/app_state_machines.h"
#include "app/common/theme/theme_controller.h"
#include "app/common/theme/theme_notifier.h"
#include "app/di/modules/bluetooth_module.h"
#include "app/di/modules/location_module.h"
#include "app/di/modules/permissions_module.h"
#include "app/di/service_locator.h"
#include "app/features/bluetooth_status/data/bluetooth_local_status_repository.h"
#include "app/features/bluetooth_status/presentation/bluetooth_status_bloc_adapter.h"
#include "app/features/location_status/presentation/location_status_bloc_adapter.h"
#include "app/features/permissions/data/permissions_data_source.h"
#include "app/features/permissions/presentation/bluetooth_permission_bloc_adapter.h"
#include "app/l10n/locale_notifier.h"
#include "platform/ble/simulated/simulated_ble_central.h"
#include "platform/location/switchable_location_service.h"
#include "platform/url_launcher/url_launcher.h"
#include "tests/onboarding/failure_recorder.h"
#include "tests/shell/fake_preferences_store.h"
#include "tests/support/quick/quick_harness.h"
#include "tests/support/run_task.h"
#include "tests/support/spin.h"

#include <QQmlEngine>
#include <QQmlExpression>

#include <gtest/gtest.h>

namespace korvane {
namespace {

    using namespace std::chrono_literals;
    using test::QuickHarness;

    // A launcher that refuses everything and remembers what it was given.
    class RefusingUrlLauncher final : public UrlLauncher {
    public:
        // Records the address before refusing it, so a test can see what the view asked for
        // although nothing was opened.
        bool openUrl(const QUrl& url) override
        {
            opened << url.toString();
            return false;
        }
        QStringList opened;
    };

    // Stands for the route's completion action; counts its runs.
    // Grants everything and counts the Bluetooth questions asked.
    class CountingPermissions final : public PermissionsDataSource {
    public:
        QCoro::Task<PermissionStatus> requestBluetoothPermissions() override
        {
            ++asked;
            co_return PermissionStatus::granted;
        }
        QCoro::Task<PermissionStatus> requestLocationPermissions() override { co_return PermissionStatus::granted; }
        int asked = 0;
    };

    // An adapter as the test sets it: its state and why it cannot be used, each change reported as
    // the system would. Stands for what the demo radio does not model (no adapter at all, the
    // Bluetooth service stopped, a user without permission); the system lets no program switch
    // such an adapter on.
    class SetAdapter final : public BluetoothAdapterController {
    public:
        BleAdapterState adapterState() const override { return state; }
        // Keeps one listener and does not report the current state on subscribing. The cancel
        // action uses this object, so the adapter must still exist when it runs.
        Subscription watchAdapterState(std::function<void(BleAdapterState)> onChange) override
        {
            m_listener = std::move(onChange);
            return Subscription(std::function<void()>([this] { m_listener = nullptr; }));
        }
        QCoro::Task<bool> requestPowerOn() override
        {
            ++powerOnRequests;
            co_return false;
        }
        // The stored cause counts only while the adapter is not on; with the state On there is
        // none to report, whatever the field still holds.
        QCoro::Task<std::optional<BleUnusable>> unusableCause() override
        {
            if (state == BleAdapterState::On)
                co_return std::nullopt;
            co_return BleUnusable{cause, {}};
        }
        // Both fields are set before the listener is called, because it may ask for the cause
        // straight away. Writing the state field directly instead changes the adapter without
        // telling anyone.
        void set(BleAdapterState newState, BleUnusableCause newCause)
        {
            state = newState;
            cause = newCause;
            if (m_listener)
                m_listener(state);
        }
        BleAdapterState state = BleAdapterState::Missing;
        BleUnusableCause cause = BleUnusableCause::NoAdapter;
        int powerOnRequests = 0;

    private:
        std::function<void(BleAdapterState)> m_listener;
    };

    // Handed to the intro as its completeAction. It is a QObject with an invokable run() so that
    // QML can call it, and having Q_OBJECT in a source file is why the moc output is included at
    // the end.
    class CompletionCounter : public QObject {
        Q_OBJECT
    public:
        Q_INVOKABLE void run() { ++runs; }
        int runs = 0;
    };

    // The onboarding views offscreen over the real registrations of the start-up, with preferences
    // in memory and the switchable location service in place of the system's.
    class OnboardingViews : public ::testing::Test {
    protected:
        void SetUp() override
        {
            // The locator is global, so anything an earlier test registered has to go first.
            sl().reset();
            store = std::make_shared<test::FakePreferencesStore>();
            auto cache = test::cacheOver(store);
            sl().registerSingleton<SharedPreferencesWithCache>(cache);
            localeNotifier = std::make_shared<LocaleNotifier>(cache);
            themeNotifier = std::make_shared<ThemeNotifier>(cache);
            sl().registerSingleton<LocaleNotifier>(localeNotifier);
            sl().registerSingleton<ThemeNotifier>(themeNotifier);
            // Registered before the Bluetooth module is initialized, so that the module's status
            // follows this radio.
            sl().registerSingleton<BleCentral>(radio);
            test::runTask(initializeBluetoothModule(sl()));
            test::runTask(initializeLocationServices(sl()));
            test::runTask(initializePermissions(sl()));
            // The start-up code has just registered its own permission source and location
            // service. Each is unregistered and replaced here, before the harness exists, so that
            // the views come up over the doubles.
            sl().unregister<PermissionsDataSource>();
            sl().registerSingleton<PermissionsDataSource>(permissions);
            sl().unregister<LocationService>();
            sl().registerSingleton<LocationService>(location);
            launcher = std::make_shared<RefusingUrlLauncher>();
            sl().registerSingleton<UrlLauncher>(launcher);
            harness = std::make_unique<QuickHarness>();
            harness->singleton<ThemeController>("Theme")->setTimings(ThemeTimings{0ms});
        }
        void TearDown() override
        {
            // The views go before the registrations they were built over.
            harness.reset();
            sl().reset();
        }

        // Looks up a state machine by name in the QML singleton the views use, so the test talks
        // to the very instance that drives the screen. Gives null when the singleton is missing,
        // the name is unknown or the object is of another type.
        template <typename Adapter> Adapter* bloc(const char* name)
        {
            auto* machines = harness->singleton<AppStateMachines>("AppBlocs");
            return machines ? qobject_cast<Adapter*>(machines->value(QString::fromLatin1(name)).value<QObject*>())
                            : nullptr;
        }
        BluetoothStatusBlocAdapter* bluetoothStatus()
        {
            return bloc<BluetoothStatusBlocAdapter>("bluetoothStatusBloc");
        }
        LocationStatusBlocAdapter* locationStatus() { return bloc<LocationStatusBlocAdapter>("locationStatusBloc"); }
        BluetoothPermissionBlocAdapter* permission()
        {
            return bloc<BluetoothPermissionBlocAdapter>("bluetoothPermissionBloc");
        }

        // The Bluetooth status over `adapter` instead of the demo radio, with views made anew.
        void useAdapter(std::shared_ptr<BluetoothAdapterController> adapter)
        {
            harness.reset();
            sl().unregister<BluetoothAdapterController>();
            sl().registerSingleton<BluetoothAdapterController>(adapter);
            sl().unregister<BluetoothStatusRepository>();
            sl().registerSingleton<BluetoothStatusRepository>(std::make_shared<BluetoothLocalStatusRepository>(
                adapter, std::make_shared<BluetoothAdapterStateToBluetoothStatus>()));
            harness = std::make_unique<QuickHarness>();
            harness->singleton<ThemeController>("Theme")->setTimings(ThemeTimings{0ms});
        }

        // The completion object is passed as a plain pointer, so the views must be gone before it
        // is; TearDown sees to that by resetting the harness.
        QQuickItem* loadIntro()
        {
            return harness->load(QuickHarness::appQml("Pages/IntroScreen.qml"),
                {{QStringLiteral("completeAction"), QVariant::fromValue<QObject*>(&completion)}});
        }
        // Reads the harness root, so it holds only while the intro is the loaded view.
        int introIndex() { return harness->root()->property("currentIndex").toInt(); }
        bool clickNext() { return harness->click(QStringLiteral("introNextButton")); }
        // Goes forward only, and does nothing when the page is already reached. The click on page
        // 4 succeeds even when the intro refuses to move on, so before asking for page 5 wait
        // until canProceed is true, or the loop will not end. A failed ASSERT leaves this helper,
        // not the calling test.
        void goToPage(int index)
        {
            while (introIndex() < index) {
                ASSERT_TRUE(clickNext());
            }
        }
        // Empty when no message is shown and also when there is no messenger.
        QString snackMessage()
        {
            QObject* messenger = harness->singletonObject("SnackBarMessenger");
            return messenger ? messenger->property("message").toString() : QString();
        }
        // False for a missing row as well, so a true result also proves that the row is there.
        bool checkedRow(const QString& rowName)
        {
            QQuickItem* row = harness->find(rowName);
            return row && row->property("checked").toBool();
        }

        // Kept beside the cache built over it so that tests can count the writes that really reach
        // the store.
        std::shared_ptr<test::FakePreferencesStore> store;
        std::shared_ptr<LocaleNotifier> localeNotifier;
        std::shared_ptr<ThemeNotifier> themeNotifier;
        // Off at first, so a test that has to get past page 4 must switch it on.
        std::shared_ptr<SwitchableLocationService> location = std::make_shared<SwitchableLocationService>(false);
        // the adapter whose state the Bluetooth status follows
        std::shared_ptr<SimulatedBleCentral> radio = std::make_shared<SimulatedBleCentral>(SimulatedScenario{});
        std::shared_ptr<CountingPermissions> permissions = std::make_shared<CountingPermissions>();
        std::shared_ptr<RefusingUrlLauncher> launcher;
        std::unique_ptr<QuickHarness> harness;
        CompletionCounter completion;
    };

    TEST_F(OnboardingViews, NextMovesOnPagesZeroToThreeButOnPageFourOnlyWhenEverythingIsFine)
    {
        ASSERT_NE(loadIntro(), nullptr) << harness->errors().toStdString();
        ASSERT_NE(locationStatus(), nullptr);
        // Four clicks take the intro from page 0 to page 4; the fifth, below, is the first one
        // that depends on the services.
        for (int page = 0; page < 4; ++page) {
            ASSERT_TRUE(clickNext());
            EXPECT_EQ(introIndex(), page + 1) << "with the location service off, Next still works on page " << page;
        }
        // None of the first four steps may have complained about the location service.
        EXPECT_TRUE(snackMessage().isEmpty());
        ASSERT_TRUE(clickNext());
        EXPECT_EQ(introIndex(), 4) << "location off: page 4 keeps the user";
        EXPECT_EQ(
            snackMessage(), QStringLiteral("Включите все необходимые службы для продолжения")); // first start: Russian

        location->setEnabled(true);
        // The three conditions reach their blocs independently. Each is awaited before the click,
        // since a click while one is still pending would leave the user on page 4.
        ASSERT_TRUE(harness->waitFor([&] { return locationStatus()->state() == "LocationStatusEnabled"; }));
        ASSERT_TRUE(harness->waitFor([&] { return bluetoothStatus()->state() == "BluetoothStatusEnabled"; }));
        ASSERT_TRUE(harness->waitFor([&] { return permission()->state() == "BluetoothPermissionGranted"; }));
        ASSERT_TRUE(clickNext());
        EXPECT_EQ(introIndex(), 5);
    }

    TEST_F(OnboardingViews, GetStartedIsDisabledWhileAConditionFails)
    {
        location->setEnabled(true);
        ASSERT_NE(loadIntro(), nullptr) << harness->errors().toStdString();
        // Leaving page 1 sends the status checks, so from page 2 on canProceed can become true. It
        // is awaited here because goToPage(5) has to pass page 4, where Next works only then.
        goToPage(2);
        ASSERT_TRUE(harness->waitFor([&] { return harness->root()->property("canProceed").toBool(); }));
        goToPage(5);
        QQuickItem* getStarted = harness->find(QStringLiteral("getStartedButton"));
        ASSERT_NE(getStarted, nullptr);
        EXPECT_TRUE(getStarted->isEnabled());

        location->setEnabled(false); // switched off while the user stands on the last page
        ASSERT_TRUE(harness->waitFor([&] { return !getStarted->isEnabled(); }));
        // The result is ignored, as a disabled button may not take the click; what counts is that
        // the completion action has not run.
        harness->click(getStarted);
        harness->settle();
        EXPECT_EQ(completion.runs, 0);

        location->setEnabled(true);
        ASSERT_TRUE(harness->waitFor([&] { return getStarted->isEnabled(); }));
        ASSERT_TRUE(harness->click(getStarted));
        // Exactly one run in all, so the click made while the button was disabled has not been
        // kept for later.
        EXPECT_EQ(completion.runs, 1);
    }

    // The Bluetooth step follows the adapter: switched off, the step is not ready and "Next" keeps the
    // user; "Enable Bluetooth" asks the system to switch it on (the demo radio lets it).
    TEST_F(OnboardingViews, BluetoothStepShowsTheAdapterAndEnableSwitchesItOn)
    {
        // With location on, Bluetooth is the one condition that fails, so the message on page 4
        // must be about it.
        location->setEnabled(true);
        radio->setAdapterPoweredOn(false);
        ASSERT_NE(loadIntro(), nullptr) << harness->errors().toStdString();
        goToPage(4);
        ASSERT_TRUE(harness->waitFor([&] { return bluetoothStatus()->state() == "BluetoothStatusDisabled"; }));
        QQuickItem* card = harness->find(QStringLiteral("bluetoothStatus"));
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(harness->waitFor([&] { return !card->property("ok").toBool(); }));
        // Searched inside the card, so that a button of the same name elsewhere cannot be taken
        // for it.
        QQuickItem* enable = harness->find(QStringLiteral("statusActionButton"), card);
        ASSERT_NE(enable, nullptr);
        EXPECT_EQ(enable->property("text").toString(), QStringLiteral("Включить Bluetooth")); // Russian by default
        // why, and what the user can do
        const QString switchedOff = QStringLiteral("Адаптер Bluetooth выключен. Нажмите Включить Bluetooth, чтобы "
                                                   "включить его, или включите его в настройках системы.");
        // The text is looked up anew on each pass: the cause may arrive after the Disabled state,
        // and the item may not exist until then.
        ASSERT_TRUE(harness->waitFor([&] {
            QQuickItem* cause = harness->find(QStringLiteral("bluetoothCauseText"), card);
            return cause && cause->property("text").toString() == switchedOff;
        }));
        ASSERT_TRUE(clickNext());
        EXPECT_EQ(introIndex(), 4) << "not ready: the user stays";
        EXPECT_EQ(snackMessage(), switchedOff) << "Next names what keeps Bluetooth off";

        // an adapter whose state is not known (missing, or the system cannot tell) is not ready either
        bluetoothStatus()->bloc()->add(BluetoothStatusChanged{BluetoothStatus::unavailable});
        ASSERT_TRUE(harness->waitFor([&] { return bluetoothStatus()->state() == "BluetoothStatusLoading"; }));
        EXPECT_FALSE(card->property("ok").toBool());
        EXPECT_NE(harness->find(QStringLiteral("statusActionButton"), card), nullptr);
        EXPECT_FALSE(harness->root()->property("canProceed").toBool());

        ASSERT_TRUE(harness->click(harness->find(QStringLiteral("statusActionButton"), card)));
        // The card turns ok only after the request has reached the radio and the new status has
        // come back through the bloc.
        ASSERT_TRUE(harness->waitFor([&] { return card->property("ok").toBool(); }));
        EXPECT_EQ(radio->adapterState(), BleAdapterState::On);
        // Once the adapter is on there is nothing left to do, and the button is gone rather than
        // disabled.
        EXPECT_EQ(harness->find(QStringLiteral("statusActionButton"), card), nullptr);

        radio->setAdapterPoweredOn(false); // switched off while the user stands on the step
        EXPECT_TRUE(harness->waitFor([&] { return !card->property("ok").toBool(); }));
        // Switched on from outside this time, without the button: the step has to recover from the
        // adapter's change alone.
        radio->setAdapterPoweredOn(true);
        ASSERT_TRUE(harness->waitFor([&] { return harness->root()->property("canProceed").toBool(); }));
        ASSERT_TRUE(clickNext());
        EXPECT_EQ(introIndex(), 5);
    }

    // Without an adapter, without the Bluetooth service or without permission, switching Bluetooth on
    // from the intro cannot work: the step says why and what to do in the system, and offers to check
    // again instead; "Next" repeats why.
    TEST_F(OnboardingViews, BluetoothStepNamesWhatKeepsItOffAndOffersOnlyWhatCanWork)
    {
        auto adapter = std::make_shared<SetAdapter>();
        // Before the intro is loaded, because this rebuilds the harness.
        useAdapter(adapter);
        location->setEnabled(true);
        localeNotifier->chooseLanguage("en");
        // The expected texts below are English, and the first start is Russian, so the language
        // must have changed before the page is loaded.
        ASSERT_TRUE(harness->waitFor([&] { return localeNotifier->languageCode() == "en"; }));
        ASSERT_NE(loadIntro(), nullptr) << harness->errors().toStdString();
        goToPage(4);
        QQuickItem* card = harness->find(QStringLiteral("bluetoothStatus"));
        ASSERT_NE(card, nullptr);

        struct Case {
            BleAdapterState state;
            BleUnusableCause cause;
            QString says;
        };
        // The last two rows have the same adapter state and differ only in the cause. The text
        // must therefore come from the cause, and must be refreshed even when a report brings no
        // change from Off.
        const Case cases[] = {
            {BleAdapterState::Missing, BleUnusableCause::NoAdapter,
                "No Bluetooth adapter was found, so there is nothing to switch on. Plug one in or enable it in the "
                "system, then press Check again."},
            {BleAdapterState::Off, BleUnusableCause::ServiceNotRunning,
                "The system's Bluetooth service is not running, so Bluetooth cannot be switched on from here. Start "
                "it (or ask an administrator), then press Check again."},
            {BleAdapterState::Off, BleUnusableCause::NoPermission,
                "This user may not use Bluetooth, so it cannot be switched on from here. Ask an administrator for "
                "access, then press Check again."},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.says.toStdString());
            adapter->set(c.state, c.cause);
            ASSERT_TRUE(harness->waitFor([&] {
                QQuickItem* cause = harness->find(QStringLiteral("bluetoothCauseText"), card);
                return cause && cause->property("text").toString() == c.says;
            }));
            EXPECT_FALSE(card->property("ok").toBool());
            // Fetched again for each row, as the button may be rebuilt when the cause changes.
            QQuickItem* action = harness->find(QStringLiteral("statusActionButton"), card);
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(action->property("text").toString(), QStringLiteral("Check again"));
            // The click is taken but the intro stays on page 4, so the next row finds the same
            // card on screen.
            ASSERT_TRUE(clickNext());
            EXPECT_EQ(introIndex(), 4);
            EXPECT_EQ(snackMessage(), c.says);
            // The cause's number goes into the file name, so the three pictures do not overwrite
            // each other.
            harness->screenshot("onboarding", QStringLiteral("intro_bluetooth_cause%1").arg(int(c.cause)));
        }

        // the user fixed it in the system, which told the program nothing: checking again finds it
        adapter->state = BleAdapterState::On;
        ASSERT_TRUE(harness->click(harness->find(QStringLiteral("statusActionButton"), card)));
        ASSERT_TRUE(harness->waitFor([&] { return card->property("ok").toBool(); }));
        // Covers the whole test, the button press included: Check again must query and never
        // request.
        EXPECT_EQ(adapter->powerOnRequests, 0) << "nothing asked the system to switch on what it cannot";
        ASSERT_TRUE(clickNext());
        EXPECT_EQ(introIndex(), 5);
    }

    TEST_F(OnboardingViews, ThePermissionsPageAsksAgainEachTimeItComesUp)
    {
        ASSERT_NE(loadIntro(), nullptr) << harness->errors().toStdString();
        goToPage(2);
        // leaving the welcome page asks once, the page coming up once more
        ASSERT_TRUE(harness->waitFor([&] { return permissions->asked == 2; })) << permissions->asked;
        ASSERT_TRUE(clickNext());
        ASSERT_EQ(introIndex(), 3);
        ASSERT_TRUE(harness->click(QStringLiteral("introBackButton")));
        ASSERT_EQ(introIndex(), 2);
        // Coming back from page 3 does not pass page 1, so this adds one question, not two.
        EXPECT_TRUE(harness->waitFor([&] { return permissions->asked == 3; }))
            << "back on the page, it asks again: " << permissions->asked;
        // Gives a surplus question time to show before the count is confirmed.
        test::drainEvents();
        EXPECT_EQ(permissions->asked, 3);
    }

    TEST_F(OnboardingViews, LeavingTheWelcomePageSendsTheThreeChecksEachTime)
    {
        ASSERT_NE(loadIntro(), nullptr) << harness->errors().toStdString();
        goToPage(2);
        // the checks turn the location state from initial into disabled
        ASSERT_TRUE(harness->waitFor([&] { return locationStatus()->state() == "LocationStatusDisabled"; }));

        ASSERT_TRUE(harness->click(QStringLiteral("introBackButton")));
        EXPECT_EQ(introIndex(), 1);
        location->setEnabled(true); // the stream moves it on; set it back silently below
        ASSERT_TRUE(harness->waitFor([&] { return locationStatus()->state() == "LocationStatusEnabled"; }));
        // Makes the second check visible. The state is already Enabled, and a successful check
        // would leave it so; with a failing query, a check shows as LocationStatusError and as a
        // recorded failure.
        location->setQueryError("queried again");
        test::FailureRecorder failures;
        ASSERT_TRUE(clickNext());
        EXPECT_EQ(introIndex(), 2);
        ASSERT_TRUE(harness->waitFor([&] { return locationStatus()->state() == "LocationStatusError"; }))
            << "forward again from page 1 sends CheckLocationStatus again";
        // A single message means that leaving the page sent one location check, not several.
        EXPECT_EQ(failures.messages(), QStringList{"queried again"});
    }

    TEST_F(OnboardingViews, ChoosingRussianTurnsEveryIntroTextRussian)
    {
        localeNotifier->chooseLanguage("en");
        ASSERT_TRUE(harness->waitFor([&] { return localeNotifier->languageCode() == "en"; }));
        ASSERT_NE(loadIntro(), nullptr) << harness->errors().toStdString();
        // Proves that the English texts can be found at all; otherwise their absence later would
        // show nothing.
        EXPECT_NE(harness->findText("Choose language"), nullptr);
        EXPECT_NE(harness->findText("Next"), nullptr);

        ASSERT_TRUE(harness->click(QStringLiteral("introRussianRow")));
        ASSERT_TRUE(harness->waitFor([&] { return harness->findText("Выберите язык") != nullptr; }));
        EXPECT_NE(harness->findText("Далее"), nullptr);
        EXPECT_NE(harness->findText("Русский"), nullptr);
        EXPECT_TRUE(checkedRow("introRussianRow"));
        EXPECT_FALSE(checkedRow("introEnglishRow"));

        const QStringList english{"Choose language", "Next", "Back", "Welcome to KORVANE", "App Permissions",
            "Location Services", "Bluetooth permissions", "Setup Complete!", "Get Started"};
        // Each round examines the page it is on and then moves on. Rounds 0 to 3 click through to
        // page 4; at the end of round 3 the location service is switched on, so that the click in
        // round 4 can reach page 5, which round 5 only examines.
        for (int page = 0; page < 6; ++page) {
            // Lets the page change and the new texts settle before the search.
            harness->settle(300ms);
            for (const QString& text : english) {
                EXPECT_EQ(harness->findText(text), nullptr)
                    << "English text \"" << text.toStdString() << "\" on page " << page;
            }
            if (page < 4) {
                ASSERT_TRUE(clickNext());
            }
            if (page == 3) {
                // Left off until here, since pages 0 to 3 let the user through without it.
                location->setEnabled(true);
                ASSERT_TRUE(harness->waitFor([&] { return harness->root()->property("canProceed").toBool(); }));
            }
            if (page == 4) {
                ASSERT_TRUE(clickNext());
            }
        }
        EXPECT_NE(harness->findText("Начать"), nullptr);
    }

    TEST_F(OnboardingViews, SettingsRowsFollowTheHoldersAndTheCheckedRowWritesNothing)
    {
        ASSERT_NE(harness->load(QuickHarness::appQml("Pages/AppSettingsPage.qml")), nullptr)
            << harness->errors().toStdString();
        EXPECT_TRUE(checkedRow("russianRow")) << "Russian by default";
        EXPECT_TRUE(checkedRow("systemRow")) << "the system theme by default";

        struct Case {
            const char* row;
            std::function<bool()> holderChanged;
        };
        // Every row differs from the setting in force when its turn comes, starting from Russian
        // and the system theme, so each first click is a real change. The last row brings the
        // language back to Russian, which the text check at the end needs.
        const Case cases[] = {
            {"englishRow", [&] { return localeNotifier->languageCode() == "en"; }},
            {"darkRow", [&] { return themeNotifier->themeModeName() == "dark"; }},
            {"lightRow", [&] { return themeNotifier->themeModeName() == "light"; }},
            {"russianRow", [&] { return localeNotifier->languageCode() == "ru"; }},
        };
        for (const Case& c : cases) {
            // Read anew for each row, so the counts are relative: one write for the first click
            // and none for the second.
            const int writes = store->writes;
            ASSERT_TRUE(harness->click(QString::fromLatin1(c.row)));
            ASSERT_TRUE(harness->waitFor(c.holderChanged));
            EXPECT_TRUE(harness->waitFor([&] { return checkedRow(QString::fromLatin1(c.row)); })) << c.row;
            EXPECT_EQ(store->writes, writes + 1) << c.row;

            ASSERT_TRUE(harness->click(QString::fromLatin1(c.row))); // the checked row again
            // Leaves time for a late write, which would otherwise slip past the count.
            harness->settle();
            EXPECT_EQ(store->writes, writes + 1) << "tapping the checked " << c.row << " writes nothing";
        }
        // Dark was chosen and then light, so the dark row must have lost its mark, just as the
        // system row lost its own to the first theme choice.
        EXPECT_FALSE(checkedRow("darkRow"));
        EXPECT_FALSE(checkedRow("systemRow"));
        EXPECT_NE(harness->findText("Как в системе"), nullptr);
    }

    TEST_F(OnboardingViews, FailedWebSiteLaunchLeavesTheAboutDialogOpenAndShowsNothing)
    {
        ASSERT_NE(harness->load(QuickHarness::appQml("Pages/AppSettingsPage.qml")), nullptr)
            << harness->errors().toStdString();
        ASSERT_TRUE(harness->click(QStringLiteral("aboutButton")));
        QQuickItem* link = nullptr;
        // The predicate stores the item it finds, so link is valid as soon as the wait succeeds.
        ASSERT_TRUE(
            harness->waitFor([&] { return (link = harness->find(QStringLiteral("aboutWebLink"))) != nullptr; }));
        EXPECT_NE(harness->findText("KORVANE 5.2.3"), nullptr);
        EXPECT_NE(harness->findText("E-mail: "), nullptr);
        harness->settle(300ms);

        ASSERT_TRUE(harness->click(link));
        harness->settle();
        // The address asked for is the very text the link shows, and it was asked for once.
        EXPECT_EQ(launcher->opened, QStringList{link->property("text").toString()});
        EXPECT_NE(harness->find(QStringLiteral("aboutWebLink")), nullptr) << "the dialog stays open";
        // The launcher refused, which makes launch() throw; that failure must stop short of a
        // message to the user.
        EXPECT_TRUE(snackMessage().isEmpty());

        ASSERT_TRUE(harness->click(QStringLiteral("aboutOkButton")));
        EXPECT_TRUE(harness->waitFor([&] { return harness->find(QStringLiteral("aboutWebLink")) == nullptr; }));
    }

    TEST(UrlLauncher, RefusedOrMalformedAddressRaisesCouldNotLaunch)
    {
        RefusingUrlLauncher launcher;
        // One well-formed address that the launcher refuses and one string that is no usable
        // address: both must raise the same error, with the text exactly as it was passed in.
        for (const QString& url : {QStringLiteral("https://example.org/a"), QStringLiteral("no scheme at all")}) {
            try {
                launcher.launch(url);
                // By default FAIL() returns from the test instead of throwing, so the catch below
                // cannot swallow it.
                FAIL() << "expected UrlLaunchError for " << url.toStdString();
            } catch (const UrlLaunchError& error) {
                EXPECT_EQ(QString::fromUtf8(error.what()), "Could not launch " + url);
            }
        }
    }

    TEST_F(OnboardingViews, HomePanelsFollowTheirStateMachines)
    {
        test::FailureRecorder failures;
        location->setQueryError("status unavailable");
        QQuickItem* panel = harness->load(QuickHarness::appQml("LocationStatus/LocationServiceErrorWidget.qml"));
        ASSERT_NE(panel, nullptr) << harness->errors().toStdString();
        // The failing query was set up first, so this check is what brings up the error. With the
        // service off from the start, no change arrives on the stream to interfere.
        locationStatus()->checkLocationStatus();
        ASSERT_TRUE(harness->waitFor([&] { return locationStatus()->state() == "LocationStatusError"; }));
        EXPECT_NE(harness->findText("Определения местоположение отключено"), nullptr);
        // Compared as a whole list, so a second report of the same failure would fail the test.
        EXPECT_EQ(failures.types(), QStringList{"Failure"}) << "one failure report";

        location->setQueryError({});
        location->setEnabled(true);
        EXPECT_TRUE(harness->waitFor([&] { return locationStatus()->state() == "LocationStatusEnabled"; }))
            << "switching the test back end on leads to LocationStatusEnabled";

        QQuickItem* bluetooth = harness->load(QuickHarness::appQml("BluetoothStatus/BluetoothDisabledWidget.qml"));
        ASSERT_NE(bluetooth, nullptr) << harness->errors().toStdString();
        // Only the bloc is told that Bluetooth is off; the radio's adapter is still on. The check
        // that follows the enable request below therefore finds it on.
        bluetoothStatus()->bloc()->add(BluetoothStatusChanged{BluetoothStatus::disabled});
        ASSERT_TRUE(harness->waitFor([&] { return harness->find(QStringLiteral("bluetoothRetryButton")) != nullptr; }));
        // The widget's action is a JavaScript function, so it is assigned by evaluating an
        // expression with the widget as scope, where bloc is looked up when the function runs.
        QQmlExpression(harness->engine().rootContext(), bluetooth, "action = function () { bloc.enableBluetooth() }")
            .evaluate();
        ASSERT_TRUE(harness->click(QStringLiteral("bluetoothRetryButton")));
        EXPECT_TRUE(harness->waitFor([&] { return bluetoothStatus()->state() == "BluetoothStatusEnabled"; }));
        // The panel clears itself once the state is Enabled; nobody closes it.
        EXPECT_TRUE(harness->waitFor([&] { return harness->find(QStringLiteral("bluetoothRetryButton")) == nullptr; }));
    }

    // Screenshots of every intro page and of the settings page, in both languages and both themes,
    // saved under the build tree's artifacts folder for review.
    TEST_F(OnboardingViews, ScreenshotsOfTheIntroAndTheSettingsPage)
    {
        // Needed for page 5, which cannot be reached while location is off.
        location->setEnabled(true);
        // Two languages by two themes make four rounds of eight pictures each: six intro pages,
        // the settings page and the About dialog, 32 in all.
        for (const char* language : {"en", "ru"}) {
            for (const char* theme : {"light", "dark"}) {
                localeNotifier->chooseLanguage(QString::fromLatin1(language));
                themeNotifier->chooseThemeMode(QString::fromLatin1(theme));
                // Both choices must have taken effect before the page loads, or a picture could
                // show the settings of the round before.
                ASSERT_TRUE(harness->waitFor([&] {
                    return localeNotifier->languageCode() == language && themeNotifier->themeModeName() == theme;
                }));
                // Keeps the rounds apart, for example intro_page0_en_light and
                // intro_page0_ru_dark.
                const QString suffix = QStringLiteral("_%1_%2").arg(QLatin1String(language), QLatin1String(theme));
                // Loaded anew in each round so that the intro is back on page 0, as goToPage()
                // cannot go backwards.
                ASSERT_NE(loadIntro(), nullptr) << harness->errors().toStdString();
                for (int page = 0; page < 6; ++page) {
                    goToPage(page);
                    // The next round of this loop leaves page 4, which works only once all
                    // conditions hold.
                    if (page == 4) {
                        ASSERT_TRUE(harness->waitFor([&] { return harness->root()->property("canProceed").toBool(); }));
                    }
                    // Waits out the page change, so the picture does not catch it halfway.
                    harness->settle(400ms);
                    EXPECT_FALSE(
                        harness->screenshot("onboarding", QStringLiteral("intro_page%1").arg(page) + suffix).isEmpty());
                }
                ASSERT_NE(harness->load(QuickHarness::appQml("Pages/AppSettingsPage.qml")), nullptr)
                    << harness->errors().toStdString();
                harness->settle(100ms);
                EXPECT_FALSE(harness->screenshot("onboarding", "settings" + suffix).isEmpty());
                // Opened over the settings page just photographed, so the dialog is drawn in the
                // same language and theme.
                ASSERT_TRUE(harness->click(QStringLiteral("aboutButton")));
                harness->settle(400ms);
                EXPECT_FALSE(harness->screenshot("onboarding", "about" + suffix).isEmpty());
            }
        }
    }

} // namespace
} // namespace korvane

#include "onboarding_views_test.moc"
