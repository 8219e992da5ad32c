#include "base/async/timeout.h"
#include "platform/preferences/shared_preferences_with_cache.h"
#include "app/common/controls/snack_bar_messenger.h"
#include "app/common/router/router.h"
#include "app/common/theme/theme_controller.h"
#include "app/common/theme/theme_notifier.h"
#include "app/di/modules/bluetooth_module.h"
#include "app/di/modules/location_module.h"
#include "app/di/modules/permissions_module.h"
#include "app/di/modules/user_data_module.h"
#include "app/di/service_locator.h"
#include "app/features/connect/data/local_bluetooth_connect.h"
#include "app/features/device/data/scanner/device_scanner.h"
#include "app/features/device/domain/repository/i_scan_repository.h"
#include "app/pages/home/device_list_model.h"
#include "app/features/device_user_data/domain/i_device_user_data_repository.h"
#include "app/features/sensor_device_data_bus/data/interval_connection.h"
#include "app/features/sensor_device_data_bus/presentation/interval_data_bus_bloc.h"
#include "app/l10n/locale_notifier.h"
#include "app/features/device_user_data/data/hive_service.h"
#include "platform/ble/ble_central_factory.h"
#include "platform/ble/simulated/simulated_ble_central.h"
#include "platform/location/switchable_location_service.h"
#include "tests/connect_ui/scroll_into_view.h"
#include "tests/shell/fake_preferences_store.h"
#include "tests/support/quick/quick_harness.h"
#include "tests/support/run_task.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace korvane {
namespace {

    using namespace std::chrono_literals;
    using test::QuickHarness;

    const QString kSensor = QStringLiteral("D4:3A:2C:10:00:01");
    // another maker's device: connectable, but not a sensor of the device list
    const QString kStranger = QStringLiteral("C0:11:22:33:44:55");
    const QString kSuite = QStringLiteral("connect_ui");

    // One climate sensor (hardware 1, firmware 5) holding a 10-second interval, on a fast demo radio.
    QByteArray scenario()
    {
        return QStringLiteral(
            R"({"timeScale": 0.05, "devices": [{"id": "%1", "name": "TH-1", "advertisingIntervalMs": 100,
        "packets": [{"manufacturerData": [{"company": 65535, "korvane": {"hw": 1, "sw": 5, "temp": 21.5}}]}],
        "profiles": [{"name": "sensor-interval", "intervalS": 10}]},
        {"id": "%2", "advertisingIntervalMs": 100, "packets": [{"manufacturerData": [{"company": 6, "hex": "0109"}]}],
        "profiles": ["sensor-interval"]}]})")
            .arg(kSensor, kStranger)
            .toUtf8();
    }

    // Debug lines of the connect page's state machine, while it lives.
    class ConnectDebugLines {
    public:
        ConnectDebugLines()
        {
            QLoggingCategory::setFilterRules(QStringLiteral("korvane.connect.bloc.debug=true"));
            lines().clear();
            m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
                if (context.category && QByteArray(context.category) == "korvane.connect.bloc") {
                    lines() << text;
                }
            });
        }
        ~ConnectDebugLines()
        {
            qInstallMessageHandler(m_previous);
            QLoggingCategory::setFilterRules(QString());
        }
        static QStringList& lines()
        {
            static QStringList kept;
            return kept;
        }

    private:
        QtMessageHandler m_previous = nullptr;
    };

    // The application root with the start-up's registrations on a demo radio, preferences in memory
    // and the location service switched on; the connection manager and the interval bus run with
    // scaled-down timings.
    class ApplicationOnDemoRadio : public ::testing::Test {
    protected:
        void start(std::shared_ptr<SimulatedBleCentral> radio, double connectScale, IntervalDataBusTiming busTiming,
            IntervalDataBusBlocTiming blocTiming = {})
        {
            sl().reset();
            ASSERT_TRUE(dataDir.isValid());
            store = std::make_shared<test::FakePreferencesStore>();
            store->values.insert(QStringLiteral("first_launch"), false);
            store->values.insert(QStringLiteral("app_locale"), QStringLiteral("en"));
            auto cache = test::cacheOver(store);
            sl().registerSingleton<SharedPreferencesWithCache>(cache);
            sl().registerSingleton<LocaleNotifier>(std::make_shared<LocaleNotifier>(cache));
            sl().registerSingleton<ThemeNotifier>(std::make_shared<ThemeNotifier>(cache));
            central = std::move(radio);
            sl().registerSingleton<BleCentral>(central);
            sl().registerSingleton<HiveInstance>(test::runTask(HiveService::init(dataDir.path())));
            test::runTask(initializeBluetoothModule(sl()));
            test::runTask(initializeUserDataModule(sl()));
            test::runTask(initializeLocationServices(sl()));
            test::runTask(initializePermissions(sl()));
            sl().unregister<LocationService>();
            sl().registerSingleton<LocationService>(std::make_shared<SwitchableLocationService>(true));
            sl().unregister<ConnectDataSource>();
            // the pauses scaled down, not the whole connect's limit: the steps' own work does not
            // shrink with them (a sanitized build is many times slower), and no page test here is
            // about that limit (the connection manager's tests are)
            auto connectTiming = LocalBluetoothConnectTiming{}.scaled(connectScale);
            connectTiming.wholeConnect = LocalBluetoothConnectTiming{}.wholeConnect;
            sl().registerSingleton<ConnectDataSource>(
                std::make_shared<LocalBluetoothConnect>(central, sl().get<DeviceScanner>(), connectTiming));
            sl().registerSingleton<IntervalDataBusTiming>(std::make_shared<IntervalDataBusTiming>(busTiming));
            sl().registerSingleton<IntervalDataBusBlocTiming>(std::make_shared<IntervalDataBusBlocTiming>(blocTiming));

            ui = std::make_unique<QuickHarness>();
            ui->singleton<ThemeController>("Theme")->setTimings(ThemeTimings{0ms});
            ASSERT_NE(ui->loadAppRoot(), nullptr) << ui->errors().toStdString();
        }

        void TearDown() override
        {
            ui.reset();
            // the closed pages' disconnects start from the event queue; every connect or disconnect
            // still running holds the connection manager, and through it the radio, so the released
            // links finish tearing down before the radio goes
            test::drainEvents();
            const std::weak_ptr<ConnectDataSource> connect = sl().get<ConnectDataSource>();
            sl().reset();
            central.reset();
            EXPECT_TRUE(test::spinUntil([&] { return connect.expired(); })) << "a connect or disconnect did not end";
        }

        // No page transition runs (the page stack takes no input meanwhile).
        bool stackIdle()
        {
            QQuickItem* stack = ui->find(QStringLiteral("pageStack"));
            return stack && !stack->property("busy").toBool();
        }

        // Puts the text into a shown field; false when the field is not shown.
        bool setText(const QString& objectName, const QString& text)
        {
            QQuickItem* field = ui->find(objectName);
            return field && field->setProperty("text", text);
        }

        // the text of a shown item, or a note that it is not shown
        QString textOf(const QString& objectName)
        {
            QQuickItem* item = ui->find(objectName);
            return item ? item->property("text").toString() : QStringLiteral("<%1 not shown>").arg(objectName);
        }

        QTemporaryDir dataDir;
        std::shared_ptr<test::FakePreferencesStore> store;
        std::shared_ptr<SimulatedBleCentral> central;
        std::unique_ptr<QuickHarness> ui;
    };

    // The connect and settings pages opened from the route, on a radio with one fast sensor.
    class SensorSettingsViews : public ApplicationOnDemoRadio {
    protected:
        void SetUp() override
        {
            // the radio's own read limit lies beyond the page's, so a silent read meets the page's
            start(std::make_shared<SimulatedBleCentral>(SimulatedScenario::fromJson(scenario())), 0.02,
                IntervalDataBusTiming{5ms, 2000ms, 5ms, 2000ms, 10000ms}, IntervalDataBusBlocTiming{1500ms});
        }

        // Waits until the home page's scan has listed the sensor.
        void scanUntilTheSensorIsListed()
        {
            auto devices = sl().get<IScanRepository>();
            ASSERT_TRUE(ui->waitFor([&] { return devices->findDevice(DeviceKey{kSensor}).has_value(); }, 8s));
        }

        Router& router() { return *ui->singleton<Router>("Router"); }

        // The home page is on top again (going back keeps the query of the page left, as the
        // router's pop does).
        bool backHome() { return QUrl(router().location()).path() == "/" && router().pages().size() == 1; }

        void openSettings(const QString& key = kSensor)
        {
            router().go(Router::locationWith(QStringLiteral("/deviceSetting"), {{QStringLiteral("id"), key}}));
        }

        bool showsText(const QString& text) { return ui->findText(text) != nullptr; }

        // the message the shell's snack bar shows now
        QString snackBarText() { return ui->singleton<SnackBarMessenger>("SnackBarMessenger")->message(); }

        // Waits until the settings content is back with the interval field and the page stack has
        // ended its transition (the stack takes no input while a page slides in).
        bool waitForSettings()
        {
            return ui->waitFor(
                [&] { return ui->find(QStringLiteral("intervalField")) != nullptr && stackIdle(); }, 10s);
        }

        void chooseLanguage(const QString& code)
        {
            sl().get<LocaleNotifier>()->chooseLanguage(code);
            ui->settle();
        }
    };

    TEST_F(SensorSettingsViews, ConnectsReadsAndWritesTheInterval)
    {
        scanUntilTheSensorIsListed();
        openSettings();
        ASSERT_TRUE(ui->waitFor([&] { return ui->find(QStringLiteral("connectionInProgressPage")) != nullptr; }));
        EXPECT_TRUE(showsText(QStringLiteral("Connection in progress...")));

        ASSERT_TRUE(waitForSettings()) << "the settings page did not show";
        EXPECT_EQ(textOf(QStringLiteral("intervalField")), "10") << "the interval the device holds";
        EXPECT_EQ(textOf(QStringLiteral("headerMac")), kSensor);
        EXPECT_EQ(textOf(QStringLiteral("headerMetricValue_hw")), "1");
        EXPECT_EQ(textOf(QStringLiteral("headerMetricValue_sw")), "5");
        EXPECT_EQ(ui->find(QStringLiteral("headerMetric_minor")), nullptr) << "the sensor reports no Minor";
        EXPECT_EQ(ui->find(QStringLiteral("headerMetric_major")), nullptr) << "the sensor reports no Major";
        EXPECT_TRUE(showsText(QStringLiteral("HW: 1 • SW: 5")));
        EXPECT_TRUE(central->isConnected(kSensor));
        ui->screenshot(kSuite, QStringLiteral("settings_en"));

        struct Entry {
            QString text;
            QString message; // the validation message; empty when the value passes
            QString deviceHolds; // what the field shows after the device has answered
        };
        const std::vector<Entry> entries = {
            {QStringLiteral("256"), QStringLiteral("Max 255 seconds"), {}},
            {QStringLiteral("abc"), QStringLiteral("Must be a number"), {}},
            {QString(), QStringLiteral("Value cannot be empty"), {}},
            {QStringLiteral("12.5"), QStringLiteral("Must be a number"), {}},
            {QStringLiteral("255"), {}, QStringLiteral("255")}, {QStringLiteral("0"), {}, QStringLiteral("0")},
            {QStringLiteral("-1"), {}, QStringLiteral("255")}, // the device keeps the low eight bits
        };
        for (const Entry& entry : entries) {
            ASSERT_TRUE(setText(QStringLiteral("intervalField"), entry.text));
            ASSERT_TRUE(ui->click(QStringLiteral("applyIntervalButton"))) << entry.text.toStdString();
            if (!entry.message.isEmpty()) {
                EXPECT_EQ(textOf(QStringLiteral("intervalValidationMessage")), entry.message)
                    << entry.text.toStdString();
                continue;
            }
            ASSERT_TRUE(ui->waitFor(
                [&] {
                    return ui->find(QStringLiteral("sensorSettingsLoading")) == nullptr
                        && textOf(QStringLiteral("intervalField")) == entry.deviceHolds;
                },
                10s))
                << entry.text.toStdString() << " shows " << textOf(QStringLiteral("intervalField")).toStdString();
            // confirmed once the device has, with the value it holds (not what was typed)
            EXPECT_TRUE(ui->waitFor([&] {
                return snackBarText() == "Update interval set to " + entry.deviceHolds + " seconds";
            })) << entry.text.toStdString()
                << ": " << snackBarText().toStdString();
            EXPECT_EQ(ui->find(QStringLiteral("intervalValidationMessage")), nullptr);
        }

        chooseLanguage(QStringLiteral("ru"));
        EXPECT_TRUE(showsText(QStringLiteral("Интервал обновления")));
        EXPECT_TRUE(showsText(QStringLiteral("НАСТРОЙКИ")));
        ASSERT_TRUE(setText(QStringLiteral("intervalField"), QStringLiteral("300")));
        ui->click(QStringLiteral("applyIntervalButton"));
        EXPECT_EQ(textOf(QStringLiteral("intervalValidationMessage")), "Не более 255 секунд");
        ui->screenshot(kSuite, QStringLiteral("settings_ru"));
        sl().get<ThemeNotifier>()->chooseThemeMode(QStringLiteral("dark"));
        ui->settle();
        ui->screenshot(kSuite, QStringLiteral("settings_ru_dark"));

        // the back arrow disconnects and leaves; the link is released
        ASSERT_TRUE(ui->click(QStringLiteral("backButton")));
        EXPECT_TRUE(ui->waitFor([&] { return backHome(); }));
        EXPECT_TRUE(ui->waitFor([&] { return !central->isConnected(kSensor); }, 5s));
    }

    TEST_F(SensorSettingsViews, SavesAndRemovesTheLocalName)
    {
        scanUntilTheSensorIsListed();
        openSettings();
        ASSERT_TRUE(waitForSettings());
        EXPECT_EQ(ui->find(QStringLiteral("headerLocalName")), nullptr) << "no name yet";

        const struct {
            QString typed;
            QString snackBar;
            std::optional<QString> stored;
        } saves[] = {
            {QStringLiteral("Kitchen"), QStringLiteral("Device name changed to: Kitchen"), QStringLiteral("Kitchen")},
            {QStringLiteral("  "), QStringLiteral("Device name changed to:   "),
                QStringLiteral("  ")}, // blanks as typed
            {QString(), QStringLiteral("Device name removed"), std::nullopt},
        };
        auto names = sl().get<IDeviceUserDataRepository>();
        for (const auto& save : saves) {
            ASSERT_TRUE(setText(QStringLiteral("nameField"), save.typed));
            ASSERT_TRUE(ui->click(QStringLiteral("saveNameButton")));
            EXPECT_EQ(snackBarText(), save.snackBar);
            ASSERT_TRUE(ui->waitFor([&] {
                const auto record = names->findDeviceUserData(DeviceKey{kSensor});
                return record && record->localDeviceName == save.stored;
            })) << save.typed.toStdString();
            if (save.stored) {
                EXPECT_EQ(textOf(QStringLiteral("headerLocalName")), *save.stored);
            } else {
                EXPECT_EQ(ui->find(QStringLiteral("headerLocalName")), nullptr);
            }
        }
        chooseLanguage(QStringLiteral("ru"));
        ui->click(QStringLiteral("saveNameButton"));
        EXPECT_EQ(snackBarText(), "Имя устройства удалено");
    }

    // A sensor that refuses the write: the page shows why and confirms nothing.
    TEST_F(SensorSettingsViews, ARefusedIntervalWriteShowsItsReasonAndConfirmsNothing)
    {
        scanUntilTheSensorIsListed();
        openSettings();
        ASSERT_TRUE(waitForSettings());
        const QString held = textOf(QStringLiteral("intervalField"));
        central->peripheral(kSensor)->faults().writeErrors = 1;
        ASSERT_TRUE(setText(QStringLiteral("intervalField"), QStringLiteral("30")));
        ASSERT_TRUE(ui->click(QStringLiteral("applyIntervalButton")));
        ASSERT_TRUE(ui->waitFor([&] { return ui->find(QStringLiteral("sensorSettingsError")) != nullptr; }, 10s));
        ui->settle();
        EXPECT_FALSE(snackBarText().startsWith(QStringLiteral("Update interval set"))) << snackBarText().toStdString();
        EXPECT_EQ(textOf(QStringLiteral("failureTitle")), QStringLiteral("The sensor did not take the new interval"));
        ui->screenshot(kSuite, QStringLiteral("interval_write_refused"));
        // reading again shows the interval the sensor kept
        ASSERT_TRUE(ui->click(QStringLiteral("retryButton")));
        ASSERT_TRUE(waitForSettings());
        EXPECT_EQ(textOf(QStringLiteral("intervalField")), held);
    }

    TEST_F(SensorSettingsViews, ScriptedConnectFailureShowsTheReasonLines)
    {
        scanUntilTheSensorIsListed();
        central->peripheral(kSensor)->faults().connectFailures = 3;
        openSettings();
        ASSERT_TRUE(ui->waitFor([&] { return ui->find(QStringLiteral("connectErrorPage")) != nullptr; }, 30s));
        const QString reason = textOf(QStringLiteral("reasonText"));
        EXPECT_TRUE(reason.startsWith("Failed to connect to device " + kSensor + "\nпопытка 1: "))
            << reason.toStdString();
        EXPECT_TRUE(reason.contains("\nпопытка 3: ")) << reason.toStdString();
        EXPECT_TRUE(showsText(QStringLiteral("Не удалось подключиться")));
        ui->screenshot(kSuite, QStringLiteral("connect_error_en"));

        ASSERT_TRUE(ui->click(QStringLiteral("copyErrorButton")));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), reason);
        EXPECT_EQ(snackBarText(), "Текст ошибки скопирован");

        chooseLanguage(QStringLiteral("ru"));
        EXPECT_TRUE(showsText(QStringLiteral("Ошибка подключения")));
        ui->screenshot(kSuite, QStringLiteral("connect_error_ru"));

        ASSERT_TRUE(ui->click(QStringLiteral("backActionButton")));
        EXPECT_TRUE(ui->waitFor([&] { return backHome(); }));
    }

    TEST_F(SensorSettingsViews, ProgressPageShowsItsLineInBothLanguages)
    {
        scanUntilTheSensorIsListed();
        // the GATT connects go unanswered: the progress page stays until the connect gives up
        central->peripheral(kSensor)->faults().silentConnects = 3;
        openSettings();
        ASSERT_TRUE(ui->waitFor(
            [&] { return ui->find(QStringLiteral("connectionInProgressPage")) != nullptr && stackIdle(); }));
        EXPECT_TRUE(showsText(QStringLiteral("Connection in progress...")));
        ui->screenshot(kSuite, QStringLiteral("progress_en"));
        chooseLanguage(QStringLiteral("ru"));
        ASSERT_NE(ui->find(QStringLiteral("connectionInProgressPage")), nullptr);
        EXPECT_TRUE(showsText(QStringLiteral("Подключение...")));
        ui->screenshot(kSuite, QStringLiteral("progress_ru"));
    }

    TEST_F(SensorSettingsViews, LeavingDuringTheConnectInterruptsIt)
    {
        ConnectDebugLines debug;
        scanUntilTheSensorIsListed();
        // the GATT connects go unanswered, so the connect is surely still running when the page is left
        central->peripheral(kSensor)->faults().silentConnects = 3;
        chooseLanguage(QStringLiteral("ru"));
        openSettings();
        ASSERT_TRUE(ui->waitFor(
            [&] { return ui->find(QStringLiteral("connectionInProgressPage")) != nullptr && stackIdle(); }));
        EXPECT_TRUE(showsText(QStringLiteral("Подключение...")));
        EXPECT_EQ(textOf(QStringLiteral("connectionTitle")), kSensor) << "the bar names the device";
        // the progress page's back arrow leaves the page
        ASSERT_TRUE(ui->click(ui->find(QStringLiteral("backButton"), ui->find(QStringLiteral("connectionInProgressPage")))));
        EXPECT_TRUE(ui->waitFor([&] { return backHome(); }));

        ASSERT_TRUE(ui->waitFor([] { return !ConnectDebugLines::lines().isEmpty(); }, 10s))
            << "the connect did not end";
        const QString line = ConnectDebugLines::lines().join('\n');
        EXPECT_TRUE(line.contains("Failed to connect to device " + kSensor)) << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral("прервано"))) << line.toStdString();
        EXPECT_TRUE(ui->waitFor([&] { return !central->isConnected(kSensor); }, 5s)) << "no link is left behind";
    }

    TEST_F(SensorSettingsViews, ReadTimeoutShowsTheTimeoutTextAndRetryReadsAgain)
    {
        scanUntilTheSensorIsListed();
        central->peripheral(kSensor)->faults().silentReads = true;
        openSettings();
        ASSERT_TRUE(ui->waitFor([&] { return ui->find(QStringLiteral("sensorSettingsError")) != nullptr; }, 10s));
        EXPECT_EQ(textOf(QStringLiteral("reasonText")), IntervalDataBusBloc::timeoutText());
        EXPECT_TRUE(showsText(QStringLiteral("Failed to load device settings")));
        ui->screenshot(kSuite, QStringLiteral("settings_error_en"));
        chooseLanguage(QStringLiteral("ru"));
        EXPECT_TRUE(showsText(QStringLiteral("Повторить подключение")));
        ui->screenshot(kSuite, QStringLiteral("settings_error_ru"));

        central->peripheral(kSensor)->faults().silentReads = false;
        ASSERT_TRUE(ui->click(QStringLiteral("retryButton")));
        ASSERT_TRUE(waitForSettings()) << "retry did not read again";
        EXPECT_EQ(textOf(QStringLiteral("intervalField")), "10");
    }

    // A connected device of no known kind: the page says why there are no settings and its back arrow
    // leaves, releasing the link.
    TEST_F(SensorSettingsViews, ConnectedDeviceThatIsNoSensorOfTheListSaysWhyAndGoesBack)
    {
        scanUntilTheSensorIsListed();
        openSettings(kStranger);
        ASSERT_TRUE(ui->waitFor([&] { return ui->find(QStringLiteral("noSettingsPage")) != nullptr && stackIdle(); }, 10s));
        EXPECT_TRUE(central->isConnected(kStranger)) << "the link came up";
        EXPECT_TRUE(showsText(QStringLiteral("No settings for this device")));
        EXPECT_EQ(textOf(QStringLiteral("reasonText")).toStdString(),
            ("The device " + kStranger
                + " is connected, but it is neither a sensor nor a gateway, so there is nothing to set here. "
                  "Going back releases the link.")
                .toStdString());
        ui->screenshot(kSuite, QStringLiteral("no_settings_en"));
        ASSERT_TRUE(ui->click(ui->find(QStringLiteral("backButton"), ui->find(QStringLiteral("noSettingsPage")))));
        EXPECT_TRUE(ui->waitFor([&] { return backHome(); }));
        EXPECT_TRUE(ui->waitFor([&] { return !central->isConnected(kStranger); }, 5s)) << "leaving releases the link";
    }

    // A visible item below `from` whose objectName and deviceKey property are these.
    QQuickItem* findForDevice(QQuickItem* from, const QString& objectName, const QString& key)
    {
        if (!from || !from->isVisible()) {
            return nullptr;
        }
        if (from->objectName() == objectName && from->property("deviceKey").toString() == key) {
            return from;
        }
        for (QQuickItem* child : from->childItems()) {
            if (QQuickItem* found = findForDevice(child, objectName, key)) {
                return found;
            }
        }
        return nullptr;
    }

    // The whole way through the application on the built-in demo radio: the home page's card opens
    // the connect page, the settings page shows what the sensor holds, and a saved name reaches the
    // home card.
    class SensorSettingsFromTheHomeCard : public ApplicationOnDemoRadio {
    protected:
        void SetUp() override
        {
            auto radio = std::dynamic_pointer_cast<SimulatedBleCentral>(createBleCentral({QStringLiteral("--demo")}));
            ASSERT_TRUE(radio);
            start(radio, 0.05, IntervalDataBusTiming{30ms, 12000ms, 10ms, 15000ms, 15000ms});
        }

        DeviceListModel* model()
        {
            // also while the home page lies hidden below the settings page
            QQuickItem* list = ui->find(QStringLiteral("devicesList"), nullptr, false);
            return list ? qobject_cast<DeviceListModel*>(list->property("model").value<QObject*>()) : nullptr;
        }
        QQuickItem* card(const QString& key) { return findForDevice(ui->root(), QStringLiteral("deviceCard"), key); }

        // The device's card once the list holds the device, scrolled to it (the list makes cards only
        // near what it shows); null before.
        QQuickItem* showCard(const QString& key)
        {
            const int index = model() ? model()->indexOfKey(key) : -1;
            QQuickItem* view = ui->find(QStringLiteral("stageView"));
            if (index < 0 || view == nullptr) {
                return nullptr;
            }
            QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 1 /* Center */));
            return card(key);
        }
    };

    TEST_F(SensorSettingsFromTheHomeCard, OpensTheSettingsAndTheSavedNameReachesOnlyThatCard)
    {
        // the development kit shows every reading, Minor and Major of its iBeacon frame too (the
        // climate sensors' definition hides theirs)
        const QString key = QStringLiteral("D4:3A:2C:FA:00:FA");
        ASSERT_TRUE(ui->waitFor([&] { return showCard(key) != nullptr; }, 15s)) << "the sensor's card did not show";
        model()->setExpanded(key, true);
        // the card has opened fully and the list is scrolled to its settings button
        QQuickItem* settingsButton = nullptr;
        ASSERT_TRUE(ui->waitFor([&] {
            QQuickItem* body = ui->find(QStringLiteral("expandableBody"), showCard(key));
            settingsButton = ui->find(QStringLiteral("deviceSettingsButton"), body);
            if (!settingsButton || body->childItems().isEmpty()
                || body->height() < body->childItems().first()->height()) {
                return false;
            }
            test::scrollIntoView(settingsButton);
            const QRectF button = settingsButton->mapRectToScene(settingsButton->boundingRect());
            return ui->window().contentItem()->boundingRect().contains(button);
        })) << "the settings button is not in view";
        ASSERT_TRUE(ui->click(settingsButton));
        ASSERT_TRUE(ui->waitFor([&] { return ui->find(QStringLiteral("connectionInProgressPage")) != nullptr; }));
        ASSERT_TRUE(ui->waitFor([&] { return ui->find(QStringLiteral("intervalField")) != nullptr; }, 20s))
            << "the settings page did not show";
        EXPECT_EQ(textOf(QStringLiteral("intervalField")), "10");
        EXPECT_EQ(textOf(QStringLiteral("headerMetricValue_minor")), "1");
        EXPECT_EQ(textOf(QStringLiteral("headerMetricValue_major")), "250");

        QSignalSpy redrawn(model(), &QAbstractItemModel::dataChanged);
        ASSERT_TRUE(setText(QStringLiteral("nameField"), QStringLiteral("Cold room")));
        ASSERT_TRUE(ui->click(QStringLiteral("saveNameButton")));
        EXPECT_TRUE(ui->waitFor([&] {
            return model()->data(model()->index(model()->indexOfKey(key)), DeviceListModel::LocalNameRole).toString()
                == "Cold room";
        }));
        int nameChanges = 0;
        for (const QList<QVariant>& change : redrawn) {
            const auto roles = change.at(2).value<QList<int>>();
            if (roles.isEmpty() || roles.contains(DeviceListModel::LocalNameRole)) {
                ++nameChanges;
                EXPECT_EQ(change.at(0).value<QModelIndex>().row(), model()->indexOfKey(key));
                EXPECT_EQ(change.at(1).value<QModelIndex>().row(), model()->indexOfKey(key))
                    << "only that card is redrawn";
            }
        }
        EXPECT_GE(nameChanges, 1);

        ASSERT_TRUE(ui->click(QStringLiteral("backButton")));
        ASSERT_TRUE(ui->waitFor([&] { return showCard(key) != nullptr; }, 10s));
        EXPECT_TRUE(ui->findText(QStringLiteral("Cold room"), card(key)) != nullptr) << "the home card shows the name";
        EXPECT_TRUE(ui->waitFor([&] { return !central->isConnected(key); }, 5s));
    }

} // namespace
} // namespace korvane
