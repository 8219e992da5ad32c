/*
 * Drives the gateway settings page offscreen against a simulated BLE gateway and checks both ends:
 * the QML items a user would see and the commands the gateway received. open() builds the chain in
 * a fixed order, from services and simulated central through the connection to the loaded page,
 * because the page finds its services in the locator and expects a live link. Tests then click,
 * drag, send keys or emit control signals, wait with waitFor() and compare. Snack bar texts are
 * recorded together with the commands sent so far, which proves what came first. Tests that open
 * the page several times call TearDown() after each round.
 */
#include "app/common/controls/snack_bar_messenger.h"
#include "app/common/router/back_guard.h"
#include "app/common/theme/theme_controller.h"
#include "app/common/theme/theme_notifier.h"
#include "app/di/service_locator.h"
#include "app/features/connect/presentation/device_info.h"
#include "app/features/host_device_data_bus/data/write_notify_connection.h"
#include "app/l10n/locale_notifier.h"
#include "platform/ble/heard_device.h"
#include "platform/ble/simulated/profiles/host_gateway_profile.h"
#include "platform/ble/simulated/simulated_ble_central.h"
#include "tests/connect_ui/scroll_into_view.h"
#include "tests/shell/fake_preferences_store.h"
#include "tests/support/quick/quick_harness.h"
#include "tests/support/run_task.h"

#include <QJSValue>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace korvane {
namespace {

    using namespace std::chrono_literals;

    // The scenario's device id, the page's `deviceKey`, the key in gatewayValue() and the address
    // LinkReleaser disconnects all come from this one value and have to agree.
    const QString kGateway = QStringLiteral("E0:6A:3D:00:00:01");
    // scaled time limits of the gateway's bus: discovery, enabling notifications, write, answer
    const WriteNotifyTiming kFast{500ms, 500ms, 500ms, 150ms};

    // Wraps a sensor in the variant the page takes. Its address serves as the key, and the same
    // address names its tile in the dialog ("deviceTile_" plus address).
    QVariant sensorValue(const QString& mac, const QString& name)
    {
        Metrics metrics;
        metrics.deviceName = name;
        return deviceValue(TelemetryDevice(DeviceKey{mac}, metrics));
    }

    // Built as a HostDevice, unlike the sensors. It serves as the page's `device` and also stands
    // in the device list, where the selection dialog is expected to leave it out.
    QVariant gatewayValue()
    {
        Metrics metrics;
        metrics.deviceName = QStringLiteral("KORVANE HOST");
        return deviceValue(HostDevice(DeviceKey{kGateway}, metrics));
    }

    // The scanner's last list as the connect page hands it over: the gateway itself among sensors.
    QVariantList lastDevices()
    {
        // Sorted neither by name nor by address, so the order the dialog is expected to show
        // cannot come from this list by chance.
        return {sensorValue(QStringLiteral("C0:00:00:00:00:03"), QStringLiteral("Thermo")), gatewayValue(),
            sensorValue(QStringLiteral("C0:00:00:00:00:01"), QStringLiteral("Fuel level")),
            sensorValue(QStringLiteral("C0:00:00:00:00:02"), QStringLiteral("Fuel level")),
            sensorValue(QStringLiteral("C0:00:00:00:00:04"), QStringLiteral("Thermo"))};
    }

    // A list property of a view (a JS array arrives wrapped in a QJSValue).
    QStringList stringList(const QVariant& value)
    {
        // canConvert() tells whether a conversion is possible, not what the variant holds, so the
        // type itself is compared before unwrapping. A plain QStringList takes the second branch.
        return value.canConvert<QJSValue>() && value.metaType() == QMetaType::fromType<QJSValue>()
            ? value.value<QJSValue>().toVariant().toStringList()
            : value.toStringList();
    }

    // The connect page's state machine as the gateway page uses it: leaving disconnects the link.
    class LinkReleaser : public QObject {
        Q_OBJECT
    public:
        LinkReleaser(std::shared_ptr<SimulatedBleCentral> central)
            : m_central(std::move(central))
        {
        }
        // Invokable so that the page can call it by name on its `connectBloc` property. The count
        // goes up first, then the disconnect task runs to its end inside the call, so a test can
        // read `disconnects` right after the click.
        Q_INVOKABLE void disconnect()
        {
            ++disconnects;
            test::runTask(m_central->disconnect(kGateway));
        }
        int disconnects = 0;

    private:
        std::shared_ptr<SimulatedBleCentral> m_central;
    };

    // The gateway settings page offscreen over a connected demo gateway.
    class HostSettingsPage : public ::testing::Test {
    protected:
        // Takes things down from user to used: the page holds a raw pointer to `connectBloc` and
        // talks to the central, so `ui` goes first and the locator's shared references go last. It
        // can run twice, as happens when a test calls it after its last case and the framework
        // calls it again.
        void TearDown() override
        {
            ui.reset();
            connectBloc.reset();
            central.reset();
            sl().reset();
        }

        // `gatewayOptions`: JSON members of the gateway's profile entry
        void open(const QString& gatewayOptions, const QString& language = QStringLiteral("en"))
        {
            // Drops the registrations of an earlier open() in the same test before the same types
            // are registered again.
            sl().reset();
            auto store = std::make_shared<test::FakePreferencesStore>();
            // Theme and language are stored before the notifiers are built over this cache, so
            // that they find the values there.
            test::runTask(store->setString(QStringLiteral("app_theme_mode"), QStringLiteral("light")));
            test::runTask(store->setString(QStringLiteral("app_locale"), language));
            auto cache = test::cacheOver(store);
            sl().registerSingleton<SharedPreferencesWithCache>(cache);
            sl().registerSingleton<LocaleNotifier>(std::make_shared<LocaleNotifier>(cache));
            sl().registerSingleton<ThemeNotifier>(std::make_shared<ThemeNotifier>(cache));

            // The scenario below names the "host-gateway" profile, so the profile has to be in the
            // registry that goes to the central. `gateways` later hands out the simulated gateway
            // for tests to inspect.
            auto registry = std::make_shared<SimulatedProfileRegistry>();
            auto gateways = registerHostGatewayProfile(*registry);
            // arg() with two strings fills both places in one pass: %1 with the device id and %2
            // with the test's options. The options follow a comma, so they must hold at least one
            // JSON member; an empty string would leave invalid JSON.
            central = std::make_shared<SimulatedBleCentral>(
                SimulatedScenario::fromJson(QStringLiteral(R"({"timeScale": 0.01, "devices": [{"id": "%1",
                "name": "KORVANE HOST", "latency": {"connectMs": 100, "discoveryMs": 100, "gattMs": 100},
                "profiles": [{"name": "host-gateway", %2}]}]})")
                                                .arg(kGateway, gatewayOptions)
                                                .toUtf8()),
                systemClock(), registry);
            sl().registerSingleton<BleCentral>(central);
            // Registers a copy of `timing` as it is now: a test that needs other limits has to set
            // the field before it calls open().
            sl().registerSingleton<WriteNotifyTiming>(std::make_shared<WriteNotifyTiming>(timing));
            // the stack connects only to a device it has heard
            ASSERT_TRUE(test::runTask(scanUntilHeard(*central, kGateway, std::chrono::seconds(2), *systemClock())));
            test::runTask(central->connect(kGateway));
            gateway = gateways->gateway(kGateway);
            ASSERT_NE(gateway, nullptr);

            ui = std::make_unique<test::QuickHarness>();
            ui->singleton<ThemeController>("Theme")->setTimings(ThemeTimings{0ms});
            auto* messenger = ui->singleton<SnackBarMessenger>("SnackBarMessenger");
            ASSERT_NE(messenger, nullptr);
            // The gateway's command list is copied at the moment the text is shown. Reading it
            // later would not tell whether the message came before or after the state was read
            // back.
            QObject::connect(messenger, &SnackBarMessenger::shown, [this](const QString& text) {
                messages << text;
                commandsAtMessage << gateway->commands();
            });
            connectBloc = std::make_unique<LinkReleaser>(central);
            ASSERT_NE(ui->load(test::QuickHarness::appQml(QStringLiteral("HostSettings/HostDeviceSettingsPage.qml")),
                          {{"deviceKey", kGateway}, {"device", gatewayValue()}, {"lastDevices", lastDevices()},
                              {"saveDelay", 10}, {"connectBloc", QVariant::fromValue<QObject*>(connectBloc.get())}}),
                nullptr)
                << ui->errors().toStdString();
        }

        // The form appears after the gateway has been read, so this also waits for the end of that
        // exchange. It gives false when the wait runs out, hence the ASSERT_TRUE around its calls.
        bool waitForForm()
        {
            return ui->waitFor([&] { return ui->find(QStringLiteral("hostSettingsForm")) != nullptr; });
        }

        // Rows of a list share one object name, so they have to be counted in a walk over the
        // whole window. isVisible() is false for an item inside a hidden parent as well, so rows
        // of a hidden branch do not count although the walk enters it.
        int count(const QString& objectName)
        {
            int n = 0;
            std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
                if (item->objectName() == objectName && item->isVisible()) {
                    ++n;
                }
                for (QQuickItem* child : item->childItems()) {
                    walk(child);
                }
            };
            walk(ui->window().contentItem());
            return n;
        }

        // items of the overlay (dialogs) as well as of the page
        QQuickItem* findAnywhere(const QString& objectName) { return ui->find(objectName, ui->window().contentItem()); }

        // Waits until the popup that shows the item has ended its opening transition, so that a
        // click lands where the item stays.
        bool waitForOpenedPopup(const QString& objectName)
        {
            // A QQuickPopup is a QObject but no QQuickItem, so it is looked for along the QObject
            // parents and not through parentItem(). The item is searched again at each poll; while
            // it does not exist the loop body is skipped and the result is false.
            return ui->waitFor([&] {
                for (QObject* object = findAnywhere(objectName); object != nullptr; object = object->parent()) {
                    if (object->inherits("QQuickPopup")) {
                        return object->property("opened").toBool();
                    }
                }
                return false;
            });
        }

        QQuickItem* comboBox(const QString& objectName) { return ui->find(objectName); }

        // Scrolls the page so that the item is in view (as a user does before pressing it) and clicks it.
        bool clickInView(const QString& objectName)
        {
            QQuickItem* item = ui->find(objectName);
            test::scrollIntoView(item);
            // The scrolling has to take effect before the click, so that the click meets the item
            // at its new place.
            ui->settle();
            return ui->click(item);
        }

        // Presses on `from`, moves in steps to `to` (scene coordinates) and releases there.
        void drag(QQuickItem* from, QPointF to)
        {
            // The press point is taken in scene coordinates before the press, because the item may
            // move once the drag has begun.
            const QPoint start = from->mapToScene(QPointF(from->width() / 2, from->height() / 2)).toPoint();
            QTest::mousePress(&ui->window(), Qt::LeftButton, Qt::NoModifier, start);
            const int steps = 10;
            // Several moves instead of one jump: Qt Quick begins a drag after the pointer has
            // passed a distance threshold, and the drop target needs moves after that. The cast to
            // double matters, as i / steps in integers would be 0 up to the last step; with it,
            // step 3 is at 30 % of the way.
            for (int i = 1; i <= steps; ++i) {
                const QPointF p = QPointF(start) + (to - QPointF(start)) * (double(i) / steps);
                QTest::mouseMove(&ui->window(), p.toPoint());
            }
            QTest::mouseRelease(&ui->window(), Qt::LeftButton, Qt::NoModifier, to.toPoint());
            ui->settle();
        }

        // the bus's time limits the page's data source gets
        WriteNotifyTiming timing = kFast;
        std::shared_ptr<SimulatedBleCentral> central;
        // The far end of the link. Tests read its commands and bound list here, and change
        // `faults` while the page is open to affect later requests.
        std::shared_ptr<SimulatedHostGateway> gateway;
        std::unique_ptr<test::QuickHarness> ui;
        std::unique_ptr<LinkReleaser> connectBloc;
        // Grows through the whole test, as neither open() nor TearDown() clears it. A test that
        // saves twice therefore waits for a size of 2.
        QStringList messages;
        // Entry i belongs to entry i of `messages` and holds the commands received up to that
        // moment, counted from the last time `gateway->requests` was cleared.
        QList<QList<int>> commandsAtMessage;
    };

    // One sensor more than the page previews, hence "Show 1 more device" (4 - 3). This and the
    // next constant are bare JSON members, so a test can append more after a comma.
    const QString kFourBound = QStringLiteral(
        R"("boundDevices": ["C0:00:00:00:00:01", "C0:00:00:00:00:02", "C0:00:00:00:00:03", "C0:00:00:00:00:04"])");
    // Out of order on purpose of the checks: the page shows 03 before 01 as the gateway has them,
    // while the dialog sorts by name and puts 01 (Fuel level) before 03 (Thermo).
    const QString kTwoBound = QStringLiteral(R"("boundDevices": ["C0:00:00:00:00:03", "C0:00:00:00:00:01"])");

    TEST_F(HostSettingsPage, FourBoundSensorsShowThreeRowsAndTheMoreButtonInBothLanguages)
    {
        struct Case {
            QString language;
            QString more;
            QString title;
        };
        for (const Case& c : {Case{"en", "Show 1 more device", "Connected Devices"},
                 Case{"ru", "Показать еще 1 устройство", "Подключенные Устройства"}}) {
            SCOPED_TRACE(c.language.toStdString());
            open(kFourBound, c.language);
            ASSERT_TRUE(waitForForm());
            // Opening the page costs two requests, the same two reads that end a save. The list is
            // compared again at the end of the case to show that opening and cancelling dialogs
            // added nothing.
            EXPECT_EQ(gateway->commands(), (QList<int>{0x02, 0x06}));
            EXPECT_EQ(count(QStringLiteral("boundedDeviceRow")), 3);
            EXPECT_NE(ui->findText(c.more), nullptr);
            EXPECT_NE(ui->findText(c.title), nullptr);
            EXPECT_NE(ui->findText(QStringLiteral("C0:00:00:00:00:03")), nullptr);
            EXPECT_EQ(ui->findText(QStringLiteral("C0:00:00:00:00:04")), nullptr) << "only three are previewed";
            EXPECT_FALSE(ui->find(QStringLiteral("saveButton"))) << "no Save before a change";
            ui->screenshot(QStringLiteral("host_settings"), QStringLiteral("page_") + c.language);
            sl().get<ThemeNotifier>()->chooseThemeMode(QStringLiteral("dark"));
            ui->settle();
            ui->screenshot(QStringLiteral("host_settings"), QStringLiteral("page_dark_") + c.language);
            // Back to light, so that the dialog opened next is first captured in the light theme.
            sl().get<ThemeNotifier>()->chooseThemeMode(QStringLiteral("light"));
            ui->settle();

            // the selection dialog: the bound four above, the host never among the candidates
            ASSERT_TRUE(ui->click(QStringLiteral("showMoreButton")));
            ASSERT_TRUE(ui->waitFor([&] { return findAnywhere(QStringLiteral("deviceSelectionWidget")) != nullptr; }));
            // The widget can exist while its popup is still opening, so some time passes before
            // the screenshot.
            ui->settle(200ms);
            EXPECT_EQ(findAnywhere(QStringLiteral("deviceTile_") + kGateway), nullptr);
            EXPECT_NE(findAnywhere(QStringLiteral("deviceTile_C0:00:00:00:00:04")), nullptr);
            ui->screenshot(QStringLiteral("host_settings"), QStringLiteral("selection_dialog_") + c.language);
            sl().get<ThemeNotifier>()->chooseThemeMode(QStringLiteral("dark"));
            ui->settle();
            ui->screenshot(QStringLiteral("host_settings"), QStringLiteral("selection_dialog_dark_") + c.language);
            sl().get<ThemeNotifier>()->chooseThemeMode(QStringLiteral("light"));
            ui->settle();
            ASSERT_TRUE(ui->click(findAnywhere(QStringLiteral("selectionCancelButton"))));
            ASSERT_TRUE(ui->waitFor([&] { return findAnywhere(QStringLiteral("deviceSelectionWidget")) == nullptr; }));

            // Each name is a stem: "clearDevices" gives the button "clearDevicesButton" and the
            // screenshot "clearDevices_dialog_en".
            for (const char* dialog : {"clearDevices", "reboot"}) {
                const QString name = QString::fromLatin1(dialog);
                ASSERT_TRUE(clickInView(name + QStringLiteral("Button")));
                ASSERT_TRUE(ui->waitFor([&] { return findAnywhere(QStringLiteral("cancelButton")) != nullptr; }));
                ui->settle(200ms);
                ui->screenshot(QStringLiteral("host_settings"), name + QStringLiteral("_dialog_") + c.language);
                ASSERT_TRUE(ui->click(findAnywhere(QStringLiteral("cancelButton"))));
                // Both dialogs name their button "cancelButton". Without this wait the next round
                // could find the button of the dialog that is still closing.
                ASSERT_TRUE(ui->waitFor([&] { return findAnywhere(QStringLiteral("cancelButton")) == nullptr; }));
            }
            EXPECT_EQ(gateway->commands(), (QList<int>{0x02, 0x06})) << "Cancel sends nothing";
            // The page of this case has to go before the next open() replaces the central and the
            // services it uses.
            TearDown();
        }
    }

    TEST_F(HostSettingsPage, ChoosingTheCurrentModeOffersSaveAndTheSuccessComesAfterTheGatewayIsReadBack)
    {
        open(kTwoBound + QStringLiteral(R"(, "mode": 1, "baudRate": 115200)"));
        ASSERT_TRUE(waitForForm());
        QQuickItem* mode = comboBox(QStringLiteral("modeComboBox"));
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(mode->property("currentText").toString(), QStringLiteral("ModBus"));
        // the user picks the mode already selected
        ASSERT_TRUE(QMetaObject::invokeMethod(mode, "activated", Q_ARG(int, 1)));
        // Emitting `activated` stands for the user's choice. Index 1 is the entry already shown,
        // so the Save button has to follow from the choice itself and not from a changed value.
        ASSERT_TRUE(ui->waitFor([&] { return ui->find(QStringLiteral("saveButton")) != nullptr; }));

        // Drops the two reads of the opening, so that the sequence and the indices below start
        // with the first request of the save.
        gateway->requests.clear();
        ASSERT_TRUE(ui->click(QStringLiteral("saveButton")));
        ASSERT_TRUE(ui->waitFor([&] { return !messages.isEmpty(); }));
        EXPECT_EQ(messages, QStringList{QStringLiteral("Settings saved successfully")});
        // The same order the bloc keeps: write the settings (0x01), clear the bound list (0x05),
        // bind each of the two sensors (0x03), then read settings and list back (0x02, 0x06).
        const QList<int> sequence{0x01, 0x05, 0x03, 0x03, 0x02, 0x06};
        EXPECT_EQ(gateway->commands(), sequence);
        EXPECT_EQ(commandsAtMessage.value(0), sequence) << "the message waits for the re-read state";
        // The baud rate travels with its lowest byte first: 115200 is 0x0001c200, which gives 00
        // c2 01 00 after the command byte.
        EXPECT_EQ(gateway->requests.at(0).toHex(' '), "01 00 c2 01 00 01 01");
        // The address is sent in reverse byte order: C0:00:00:00:00:03 becomes 03 00 00 00 00 c0.
        // This sensor goes before C0…01 because the gateway listed it first.
        EXPECT_EQ(gateway->requests.at(2).toHex(' '), "03 03 00 00 00 00 c0");
        EXPECT_EQ(gateway->requests.at(3).toHex(' '), "03 01 00 00 00 00 c0");
        ASSERT_TRUE(waitForForm());
        EXPECT_FALSE(ui->find(QStringLiteral("saveButton")));
    }

    // Cancel puts back the bound list the dialog opened with; Save keeps the moves, which reach the
    // gateway only through the page's Save.
    TEST_F(HostSettingsPage, DraggedSensorIsBoundFirstAfterSaveAndCancelPutsTheListBack)
    {
        open(kTwoBound);
        ASSERT_TRUE(waitForForm());
        QQuickItem* form = ui->find(QStringLiteral("hostSettingsForm"));
        ASSERT_NE(form, nullptr);
        // Opens the dialog, drags the unbound C0…04 to the head of the connected list and checks
        // the working list while the dialog is still open. It runs twice, before Cancel and before
        // Save, and the same expected result the second time also depends on Cancel having put the
        // list back.
        const auto dragFourthFirst = [&] {
            ASSERT_TRUE(ui->click(QStringLiteral("manageDevicesButton")));
            ASSERT_TRUE(ui->waitFor([&] { return findAnywhere(QStringLiteral("deviceSelectionWidget")) != nullptr; }));
            ASSERT_TRUE(waitForOpenedPopup(QStringLiteral("deviceSelectionWidget")));
            // connected, sorted by name: Fuel level C0…01, Thermo C0…03; available: Fuel level C0…02, Thermo C0…04
            QQuickItem* firstConnected = findAnywhere(QStringLiteral("deviceTile_C0:00:00:00:00:01"));
            QQuickItem* available = findAnywhere(QStringLiteral("deviceTile_C0:00:00:00:00:04"));
            ASSERT_NE(firstConnected, nullptr);
            ASSERT_NE(available, nullptr);
            // Aims 3 pixels below the upper edge of the first tile, so that the sensor is dropped
            // before C0…01 and not after it.
            drag(available, firstConnected->mapToScene(QPointF(firstConnected->width() / 2, 3)));
            EXPECT_EQ(stringList(form->property("currentDevices")),
                (QStringList{"C0:00:00:00:00:04", "C0:00:00:00:00:01", "C0:00:00:00:00:03"}));
        };

        dragFourthFirst();
        ASSERT_TRUE(ui->click(findAnywhere(QStringLiteral("selectionCancelButton"))));
        ASSERT_TRUE(ui->waitFor([&] { return findAnywhere(QStringLiteral("deviceSelectionWidget")) == nullptr; }));
        // Back to the gateway's order, 03 before 01, and not to the order in which the dialog had
        // sorted them.
        EXPECT_EQ(stringList(form->property("displayedDevices")), (QStringList{"C0:00:00:00:00:03", "C0:00:00:00:00:01"}));
        EXPECT_EQ(ui->findText(QStringLiteral("C0:00:00:00:00:04")), nullptr) << "the cancelled move is gone";
        EXPECT_EQ(ui->find(QStringLiteral("saveButton")), nullptr) << "nothing left to save";

        dragFourthFirst();
        ASSERT_TRUE(ui->click(findAnywhere(QStringLiteral("selectionSaveButton"))));
        ASSERT_TRUE(ui->waitFor([&] { return findAnywhere(QStringLiteral("deviceSelectionWidget")) == nullptr; }));
        EXPECT_NE(ui->findText(QStringLiteral("C0:00:00:00:00:04")), nullptr) << "the page shows the working list";
        EXPECT_EQ(gateway->commands(), (QList<int>{0x02, 0x06})) << "nothing reaches the gateway before Save";

        ASSERT_TRUE(ui->click(QStringLiteral("saveButton")));
        ASSERT_TRUE(ui->waitFor([&] { return !messages.isEmpty(); }));
        // Read from the simulated gateway itself: the dragged sensor is first there because the
        // binds were sent in the order of the list.
        EXPECT_EQ(gateway->boundMacs(), (QStringList{"C0:00:00:00:00:04", "C0:00:00:00:00:01", "C0:00:00:00:00:03"}));
    }

    // Without dragging: a click or Enter moves a sensor to the end of the other list, Ctrl+Up and
    // Ctrl+Down move it within its list, and the sensor keeps the keyboard focus.
    TEST_F(HostSettingsPage, SensorsMoveByClickAndByKeys)
    {
        open(kTwoBound);
        ASSERT_TRUE(waitForForm());
        QQuickItem* form = ui->find(QStringLiteral("hostSettingsForm"));
        ASSERT_TRUE(ui->click(QStringLiteral("manageDevicesButton")));
        ASSERT_TRUE(ui->waitFor([&] { return findAnywhere(QStringLiteral("deviceSelectionWidget")) != nullptr; }));
        ASSERT_TRUE(waitForOpenedPopup(QStringLiteral("deviceSelectionWidget")));
        // Searches for the tile at each use, since a pointer kept across a move could refer to a
        // tile that the lists no longer hold.
        const auto tile = [&](const char* mac) { return findAnywhere(QStringLiteral("deviceTile_") + QLatin1String(mac)); };
        const auto current = [&] { return stringList(form->property("currentDevices")); };

        // connected: C0…01 (Fuel level), C0…03 (Thermo); a click on C0…02 binds it last
        ASSERT_TRUE(ui->click(tile("C0:00:00:00:00:02")));
        ASSERT_TRUE(ui->waitFor([&] { return current().size() == 3; }));
        EXPECT_EQ(current(), (QStringList{"C0:00:00:00:00:01", "C0:00:00:00:00:03", "C0:00:00:00:00:02"}));
        // The tile may be missing for a moment after the move, hence the test for null. The key
        // presses below go to the item with the focus, so the test has to wait until this tile has
        // it.
        ASSERT_TRUE(ui->waitFor([&] { return tile("C0:00:00:00:00:02") && tile("C0:00:00:00:00:02")->hasActiveFocus(); }));

        // Ctrl+Up swaps the sensor with the one above it: 01, 03, 02 becomes 01, 02, 03.
        QTest::keyClick(&ui->window(), Qt::Key_Up, Qt::ControlModifier);
        ASSERT_TRUE(ui->waitFor([&] {
            return current() == QStringList{"C0:00:00:00:00:01", "C0:00:00:00:00:02", "C0:00:00:00:00:03"};
        })) << current().join(u' ').toStdString();
        ASSERT_TRUE(ui->waitFor([&] { return tile("C0:00:00:00:00:02")->hasActiveFocus(); }));
        // Without Ctrl the key moves the focus and leaves the list alone: from C0…02 up to C0…01.
        // Return then takes C0…01 out of the connected list, which leaves 02, 03.
        QTest::keyClick(&ui->window(), Qt::Key_Up);
        ASSERT_TRUE(ui->waitFor([&] { return tile("C0:00:00:00:00:01")->hasActiveFocus(); }));
        QTest::keyClick(&ui->window(), Qt::Key_Return);
        ASSERT_TRUE(ui->waitFor([&] { return current() == QStringList{"C0:00:00:00:00:02", "C0:00:00:00:00:03"}; }))
            << current().join(u' ').toStdString();
        ui->screenshot(QStringLiteral("host_settings"), QStringLiteral("selection_keys_en"));
    }

    // A drag held near the bottom edge of the lists scrolls them, so that a long list can be crossed.
    TEST_F(HostSettingsPage, DragNearTheEdgeScrollsTheLists)
    {
        QStringList many;
        for (int i = 0; i < 8; ++i) {
            // Gives the quoted addresses C1:00:00:00:00:00 to C1:00:00:00:00:07, padded to two
            // digits. None of them is in lastDevices(), so the dialog also has to show bound
            // sensors that the scanner's list does not contain.
            many << QStringLiteral("\"C1:00:00:00:00:%1\"").arg(i, 2, 10, QLatin1Char('0'));
        }
        open(QStringLiteral(R"("boundDevices": [%1])").arg(many.join(u',')));
        ASSERT_TRUE(waitForForm());
        // A low window, set before the dialog opens, so that eight tiles do not fit; the check of
        // contentHeight below makes sure that there is something to scroll.
        ui->window().resize(800, 480);
        ASSERT_TRUE(ui->click(QStringLiteral("manageDevicesButton")));
        ASSERT_TRUE(ui->waitFor([&] { return findAnywhere(QStringLiteral("deviceSelectionWidget")) != nullptr; }));
        ASSERT_TRUE(waitForOpenedPopup(QStringLiteral("deviceSelectionWidget")));
        QQuickItem* widget = findAnywhere(QStringLiteral("deviceSelectionWidget"));
        QQuickItem* first = findAnywhere(QStringLiteral("deviceTile_C1:00:00:00:00:00"));
        ASSERT_NE(first, nullptr);
        QQuickItem* flick = first->parentItem();
        // Goes up the visual parents to the scrolling area around the tiles. inherits() compares
        // class names, so it needs no private Qt header and also accepts classes derived from
        // QQuickFlickable, such as a list view.
        while (flick && !flick->inherits("QQuickFlickable")) {
            flick = flick->parentItem();
        }
        ASSERT_NE(flick, nullptr);
        ASSERT_GT(flick->property("contentHeight").toReal(), flick->height()) << "the lists must overflow";
        const QPoint start = first->mapToScene(QPointF(first->width() / 2, first->height() / 2)).toPoint();
        // Ten pixels above the lower edge of the widget: still inside it, but near enough to the
        // edge for the lists to scroll.
        const QPoint nearBottom = widget->mapToScene(QPointF(widget->width() / 2, widget->height() - 10)).toPoint();
        QTest::mousePress(&ui->window(), Qt::LeftButton, Qt::NoModifier, start);
        for (int i = 1; i <= 10; ++i) {
            QTest::mouseMove(&ui->window(), start + (nearBottom - start) * i / 10);
        }
        // No mouse event is sent during this wait. The button is still down and the pointer rests,
        // so the scrolling has to keep going by itself, and the release must come after this
        // check.
        EXPECT_TRUE(ui->waitFor([&] { return flick->property("contentY").toReal() > 0; }))
            << "the lists scroll while the drag waits at the edge";
        QTest::mouseRelease(&ui->window(), Qt::LeftButton, Qt::NoModifier, nearBottom);
        ui->settle();
    }

    // With changes not yet saved, the back arrow and the user's back (Escape, the back buttons: the
    // router gives it to a BackGuard first) ask before leaving; "Cancel" stays, "Discard" leaves.
    TEST_F(HostSettingsPage, LeavingWithUnsavedChangesAsksFirst)
    {
        open(kTwoBound);
        ASSERT_TRUE(waitForForm());
        QQuickItem* form = ui->find(QStringLiteral("hostSettingsForm"));
        // The string form of the signal is needed because leaveRequested belongs to the QML form
        // and has no C++ member function to name.
        QSignalSpy leaves(form, SIGNAL(leaveRequested()));
        EXPECT_FALSE(BackGuard::takeBack()) << "nothing to ask while nothing changed";

        // Index 0 is 9600, as the tests that read the rate back after the same choice show. The
        // choice leaves the form with an unsaved change.
        ASSERT_TRUE(
            QMetaObject::invokeMethod(comboBox(QStringLiteral("baudRateComboBox")), "activated", Q_ARG(int, 0)));
        // the Save action is laid out after the title (not over the back arrow, where it starts)
        ASSERT_TRUE(ui->waitFor([&] {
            const QQuickItem* save = ui->find(QStringLiteral("saveButton"));
            return save && save->x() > 0;
        }));
        // Both ways out are tried on the same unsaved change. The second round also shows that a
        // cancelled question is asked again and that Cancel did not drop the change.
        for (const bool byBackKey : {false, true}) {
            SCOPED_TRACE(byBackKey ? "back key" : "back arrow");
            if (byBackKey) {
                EXPECT_TRUE(BackGuard::takeBack());
            } else {
                ASSERT_TRUE(ui->click(ui->find(QStringLiteral("backButton"), form)));
            }
            ASSERT_TRUE(ui->waitFor([&] { return findAnywhere(QStringLiteral("confirmLeaveButton")) != nullptr; }));
            ASSERT_TRUE(waitForOpenedPopup(QStringLiteral("confirmLeaveButton")));
            ASSERT_TRUE(ui->click(findAnywhere(QStringLiteral("cancelButton"))));
            ASSERT_TRUE(ui->waitFor([&] { return findAnywhere(QStringLiteral("confirmLeaveButton")) == nullptr; }));
            EXPECT_EQ(leaves.count(), 0) << "still on the page";
        }
        ASSERT_TRUE(ui->click(ui->find(QStringLiteral("backButton"), form)));
        ASSERT_TRUE(ui->waitFor([&] { return findAnywhere(QStringLiteral("confirmLeaveButton")) != nullptr; }));
        ASSERT_TRUE(waitForOpenedPopup(QStringLiteral("confirmLeaveButton")));
        ui->screenshot(QStringLiteral("host_settings"), QStringLiteral("leave_unsaved_en"));
        ASSERT_TRUE(ui->click(findAnywhere(QStringLiteral("confirmLeaveButton"))));
        EXPECT_TRUE(ui->waitFor([&] { return leaves.count() == 1; })) << "Discard leaves the page";
    }

    // A read that does not end (a gateway that never answers, a long time limit) can be left: the
    // progress page has the back arrow, which releases the link and so ends the exchange.
    TEST_F(HostSettingsPage, TheWaitForTheGatewayCanBeLeft)
    {
        // Set before open(), which copies the limits. Five minutes is far beyond the length of the
        // test, so the progress page cannot go away because the answer timed out.
        timing.responseTimeout = std::chrono::minutes(5);
        open(QStringLiteral(R"("faults": {"noAnswer": true})"));
        ASSERT_TRUE(ui->waitFor([&] { return ui->find(QStringLiteral("progressBackButton")) != nullptr; }));
        EXPECT_NE(ui->findText(QStringLiteral("Reading the gateway...")), nullptr);
        ui->screenshot(QStringLiteral("host_settings"), QStringLiteral("progress_en"));
        ASSERT_TRUE(ui->click(QStringLiteral("progressBackButton")));
        // Read without a wait, because LinkReleaser counts and disconnects within the call the
        // click makes.
        EXPECT_EQ(connectBloc->disconnects, 1);
        EXPECT_TRUE(ui->waitFor([&] { return ui->find(QStringLiteral("hostSettingsProgress")) == nullptr; }))
            << "the exchange ends with the link";
    }

    // Every failure to read the gateway ends in the error view: what failed and why, the state's
    // name as a detail line, the back arrow and "Read again", which recovers once the gateway answers.
    TEST_F(HostSettingsPage, ErrorsOfTheGatewayEndInTheErrorViewWithABackArrowAndReadAgain)
    {
        // `faults` becomes a member of the profile's "faults" object and chooses how the read
        // fails. `stateName` is looked for in round brackets, in the same text that holds the
        // reason.
        const struct {
            const char* faults;
            const char* reason;
            const char* stateName;
        } cases[] = {
            {R"("noAnswer": true)", "Failed to write request", "HostDeviceWriteErrorState"},
            {R"("missingService": true)", "", "IncorrectHostDeviceState"},
            {R"("settingsRecordLength": 5)", "Invalid settings data: insufficient data length",
                "HostDeviceDataBusErrorState"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.faults);
            open(QStringLiteral(R"("faults": {%1})").arg(QLatin1String(c.faults)));
            ASSERT_TRUE(ui->waitFor([&] { return ui->find(QStringLiteral("hostSettingsError")) != nullptr; }));
            EXPECT_NE(ui->findText(QStringLiteral("Failed to read the gateway")), nullptr);
            const QString detail = QStringLiteral("(%1)").arg(QLatin1String(c.stateName));
            EXPECT_TRUE(ui->waitFor([&] {
                const QQuickItem* reason = ui->find(QStringLiteral("reasonText"));
                return reason && reason->property("text").toString().contains(QLatin1String(c.reason))
                    && reason->property("text").toString().contains(detail);
            })) << ui->find(QStringLiteral("reasonText"))->property("text").toString().toStdString();
            EXPECT_NE(ui->find(QStringLiteral("errorBackButton")), nullptr);
            EXPECT_FALSE(ui->find(QStringLiteral("hostSettingsProgress")));
            // Recovery is tried in this one case: a settings record of 5 bytes is reported as too
            // short, and with 6 the next read succeeds and brings up the form.
            if (QLatin1String(c.stateName) == QLatin1String("HostDeviceDataBusErrorState")) {
                ui->screenshot(QStringLiteral("host_settings"), QStringLiteral("error_view_en"));
                gateway->faults.settingsRecordLength = 6;
                ASSERT_TRUE(ui->click(QStringLiteral("readAgainButton")));
                EXPECT_TRUE(waitForForm());
            }
            TearDown();
        }
    }

    // A request of the save fails: the gateway is read again and the form shows what it now holds,
    // with why the save stopped and what differs from what was asked; the page says the settings
    // were not saved, never that they were.
    TEST_F(HostSettingsPage, SaveStoppedByAFailureShowsWhatTheGatewayNowHolds)
    {
        open(kTwoBound);
        ASSERT_TRUE(waitForForm());
        ASSERT_TRUE(
            QMetaObject::invokeMethod(comboBox(QStringLiteral("baudRateComboBox")), "activated", Q_ARG(int, 0)));
        // Set after the page has been read, so that the opening is not affected. The bind (0x03)
        // gets no answer, its time limit runs out and the save stops at the first sensor.
        gateway->faults.silentCommands = {0x03};
        ASSERT_TRUE(ui->waitFor([&] { return ui->find(QStringLiteral("saveButton")) != nullptr; }));
        ASSERT_TRUE(ui->click(QStringLiteral("saveButton")));
        ASSERT_TRUE(ui->waitFor([&] { return !messages.isEmpty(); }));
        EXPECT_EQ(messages, QStringList{QStringLiteral("Settings were not saved")});
        // After the two reads of the opening come the settings, the clear and a single 0x03. The
        // second bind is not sent, and the last two commands are the new read.
        EXPECT_EQ(gateway->commands(), (QList<int>{0x02, 0x06, 0x01, 0x05, 0x03, 0x02, 0x06}))
            << "the gateway is read again after the failed bind";

        ASSERT_TRUE(waitForForm());
        QQuickItem* form = ui->find(QStringLiteral("hostSettingsForm"));
        ASSERT_NE(ui->find(QStringLiteral("incompleteSaveReport")), nullptr);
        EXPECT_TRUE(ui->find(QStringLiteral("incompleteSaveFailure"))
                        ->property("text")
                        .toString()
                        .startsWith(QStringLiteral("The save stopped: Failed to write request")));
        // the gateway bound the first sensor and never answered: that bind counts, the second was never sent
        EXPECT_NE(ui->findText(QStringLiteral("• Not bound: C0:00:00:00:00:01")), nullptr);
        EXPECT_EQ(
            comboBox(QStringLiteral("baudRateComboBox"))->property("currentText").toString(), QStringLiteral("9600"))
            << "the new baud rate was saved before the failure";
        // The clear had emptied the list and the first bind was carried out without an answer, so
        // of 03 and 01 only 03 is left.
        EXPECT_EQ(stringList(form->property("displayedDevices")), QStringList{"C0:00:00:00:00:03"});
        ui->screenshot(QStringLiteral("host_settings"), QStringLiteral("save_stopped_en"));

        // reading again (or saving the whole state again) clears the report
        gateway->faults.silentCommands = {};
        // Asks for both sensors again through the form's own function. Untyped parameters of a QML
        // function are passed as QVariant, hence the list wrapped in a QVariant.
        ASSERT_TRUE(QMetaObject::invokeMethod(form, "updateBoundDevices",
            Q_ARG(QVariant, QVariant(QStringList{"C0:00:00:00:00:03", "C0:00:00:00:00:01"}))));
        ASSERT_TRUE(ui->waitFor([&] { return ui->find(QStringLiteral("saveButton")) != nullptr; }));
        ASSERT_TRUE(ui->click(QStringLiteral("saveButton")));
        // The first entry is still the "not saved" text, so the new message is the second one.
        ASSERT_TRUE(ui->waitFor([&] { return messages.size() == 2; }));
        EXPECT_EQ(messages.value(1), QStringLiteral("Settings saved successfully"));
        ASSERT_TRUE(waitForForm());
        EXPECT_EQ(ui->find(QStringLiteral("incompleteSaveReport")), nullptr) << "shown only while visible";
    }

    // The gateway stops answering in the middle of a save: nothing is known of what it holds, and
    // the error view says so, with the back arrow and "Read again".
    TEST_F(HostSettingsPage, GatewayThatStopsAnsweringMidSaveLeavesWhatItHoldsUnknownAndSaysSo)
    {
        open(kTwoBound);
        ASSERT_TRUE(waitForForm());
        ASSERT_TRUE(
            QMetaObject::invokeMethod(comboBox(QStringLiteral("baudRateComboBox")), "activated", Q_ARG(int, 0)));
        // With 0x02 silent as well, the bind fails and then the first request of the read back
        // fails too. There is no state to fill a form with, so the error view takes its place.
        gateway->faults.silentCommands = {0x03, 0x02};
        ASSERT_TRUE(ui->waitFor([&] { return ui->find(QStringLiteral("saveButton")) != nullptr; }));
        ASSERT_TRUE(ui->click(QStringLiteral("saveButton")));
        ASSERT_TRUE(ui->waitFor([&] { return ui->find(QStringLiteral("hostSettingsError")) != nullptr; }));
        EXPECT_EQ(messages, QStringList{QStringLiteral("Settings were not saved")});
        EXPECT_NE(ui->findText(QStringLiteral("The save stopped part way")), nullptr);
        const QString reason = ui->find(QStringLiteral("reasonText"))->property("text").toString();
        EXPECT_TRUE(reason.contains(QStringLiteral("what it now holds is unknown"))) << reason.toStdString();
        EXPECT_NE(ui->find(QStringLiteral("errorBackButton")), nullptr);
        ui->screenshot(QStringLiteral("host_settings"), QStringLiteral("save_unknown_en"));

        gateway->faults.silentCommands = {};
        ASSERT_TRUE(ui->click(QStringLiteral("readAgainButton")));
        ASSERT_TRUE(waitForForm());
        // The settings were written before the bind failed, so the recovered form shows the new
        // rate.
        EXPECT_EQ(
            comboBox(QStringLiteral("baudRateComboBox"))->property("currentText").toString(), QStringLiteral("9600"));
    }

    // The gateway answers every request of the save but keeps its baud rate and binds only two
    // sensors: the page says the save failed and the new form shows what the gateway holds.
    TEST_F(HostSettingsPage, RefusedSaveSaysSoAndTheFormShowsWhatTheGatewayHolds)
    {
        // Two limits that make no request fail: with two slots the third bind is answered but not
        // kept, and with 115200 as the one accepted rate the gateway keeps it when asked for 9600.
        open(kTwoBound + QStringLiteral(R"(, "slots": 2, "baudRates": [115200])"));
        ASSERT_TRUE(waitForForm());
        ASSERT_TRUE(
            QMetaObject::invokeMethod(comboBox(QStringLiteral("baudRateComboBox")), "activated", Q_ARG(int, 0)));
        QQuickItem* form = ui->find(QStringLiteral("hostSettingsForm"));
        ASSERT_NE(form, nullptr);
        // The binds follow this order, so the two slots go to 04 and 03, and 01 is the one left
        // out.
        const QStringList wanted{"C0:00:00:00:00:04", "C0:00:00:00:00:03", "C0:00:00:00:00:01"};
        ASSERT_TRUE(QMetaObject::invokeMethod(form, "updateBoundDevices", Q_ARG(QVariant, QVariant(wanted))));
        // Makes sure the form holds 9600 before the save, so that 115200 afterwards can be put
        // down to the gateway.
        EXPECT_EQ(form->property("currentBaudRate").toInt(), 9600);
        ASSERT_TRUE(ui->waitFor([&] { return ui->find(QStringLiteral("saveButton")) != nullptr; }));
        ASSERT_TRUE(ui->click(QStringLiteral("saveButton")));
        ASSERT_TRUE(ui->waitFor([&] { return !messages.isEmpty(); }));
        EXPECT_EQ(messages, QStringList{QStringLiteral("Settings were not saved")});
        // All three binds (0x03) are sent: a sensor without a slot does not stop the save, which
        // runs on to the two reads.
        EXPECT_EQ(commandsAtMessage.value(0), (QList<int>{0x02, 0x06, 0x01, 0x05, 0x03, 0x03, 0x03, 0x02, 0x06}))
            << "told after the state was read back";

        ASSERT_TRUE(waitForForm());
        // Looked up again because the save replaced the form; the pointer from before it must not
        // be used any more.
        form = ui->find(QStringLiteral("hostSettingsForm"));
        EXPECT_EQ(
            comboBox(QStringLiteral("baudRateComboBox"))->property("currentText").toString(), QStringLiteral("115200"));
        EXPECT_EQ(
            stringList(form->property("displayedDevices")), (QStringList{"C0:00:00:00:00:04", "C0:00:00:00:00:03"}));
        EXPECT_NE(ui->findText(QStringLiteral("• Baud rate: asked 9600, the gateway holds 115200")), nullptr);
        EXPECT_NE(ui->findText(QStringLiteral(
                      "• Not bound: C0:00:00:00:00:01 (the gateway kept 2 sensors: it has no free slot for more)")),
            nullptr)
            << "the sensor the gateway had no slot for";
        // The new form starts from the gateway's values, so the refused ones do not remain as a
        // change waiting to be saved.
        EXPECT_FALSE(ui->find(QStringLiteral("saveButton")));
        ui->screenshot(QStringLiteral("host_settings"), QStringLiteral("refused_save_en"));
    }

    TEST_F(HostSettingsPage, ReportedBaudRateOutsideTheOfferedOnesIsShown)
    {
        open(QStringLiteral(R"("baudRate": 250000)"));
        ASSERT_TRUE(waitForForm());
        QQuickItem* rates = comboBox(QStringLiteral("baudRateComboBox"));
        ASSERT_NE(rates, nullptr);
        EXPECT_EQ(rates->property("currentText").toString(), QStringLiteral("250000"));
        // The count includes the entry for 250000, the rate the gateway reported.
        EXPECT_EQ(rates->property("count").toInt(), 6);
    }

} // namespace
} // namespace korvane

#include "host_settings_page_test.moc"
