/*
 * Drives the home page, or its device list or history panel alone, in an offscreen window and
 * checks what the user would see. Readings start at the simulated radio or in hand-made snapshots,
 * pass through the list model or the history, and end as cards, charts, clipboard text or files,
 * which the tests look up by object name. Page, radio, history and zoom share the fixture's
 * service locator and its manual clock, so time for cooldowns and history moves only when a test
 * advances it. What must be registered or recorded first goes in before the QML is loaded, and the
 * tests wait for cards before touching them. Calling makeHarness again replaces window, services
 * and clock, which ends the life of items found earlier.
 */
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
#include "tests/home/home_views_fixture.h"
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

namespace korvane {
namespace {

    using namespace std::chrono_literals;
    using test::QuickHarness;

    using HomeViews = test::HomeViewsFixture;

    // The adapter switched off while the list is shown: the "Bluetooth is disabled" panel takes the
    // page's place and stays (the page does not switch the adapter on by itself) until "Retry" asks
    // the system to switch it on; then the devices come back.
    TEST_F(HomeViews, SwitchedOffAdapterShowsTheDisabledPanelUntilRetry)
    {
        // A null page means the QML did not load. The assertion ends the test there and prints the
        // harness's errors, as nothing below could find its items.
        ASSERT_NE(loadHome(), nullptr) << harness->errors().toStdString();
        ASSERT_TRUE(waitForCards(1));
        // This is the very object registered as the app's BleCentral, so switching it here is what
        // the app sees as the system's adapter going off.
        radio->setAdapterPoweredOn(false);
        ASSERT_TRUE(harness->waitFor([&] { return harness->find(QStringLiteral("bluetoothRetryButton")) != nullptr; }));
        EXPECT_NE(harness->findText(QStringLiteral("Bluetooth is disabled")), nullptr);
        EXPECT_EQ(harness->find(QStringLiteral("deviceCard")), nullptr);
        // Lets queued events run before the state is read; a request to power the adapter on that
        // was still waiting in the queue would otherwise go unnoticed.
        test::drainEvents();
        EXPECT_EQ(radio->adapterState(), BleAdapterState::Off) << "switched on only by the user";
        harness->screenshot(QStringLiteral("home"), QStringLiteral("home_bluetooth_disabled"));

        ASSERT_TRUE(harness->click(QStringLiteral("bluetoothRetryButton")));
        // The panel's going is waited for first, since the checks below read the state once
        // without waiting. Cards get their own wait after that, as they need new advertisements.
        ASSERT_TRUE(harness->waitFor([&] { return harness->find(QStringLiteral("bluetoothRetryButton")) == nullptr; }));
        EXPECT_EQ(radio->adapterState(), BleAdapterState::On);
        EXPECT_EQ(harness->findText(QStringLiteral("Bluetooth is disabled")), nullptr);
        EXPECT_TRUE(waitForCards(1));
    }

    // Loads the page over the built-in demo scenario and checks its opening state: title, cards
    // and starting stage.
    TEST_F(HomeViews, DemoDevicesAppearAsCardsOnTheExpandableStage)
    {
        ASSERT_NE(loadHome(), nullptr) << harness->errors().toStdString();
        EXPECT_NE(harness->findText(QStringLiteral("KORVANE")), nullptr);
        ASSERT_TRUE(waitForCards(3)) << "the demo radio's sensors become cards";
        // The fixture's stage() gives -1 when the zoomable list is missing, so this comparison
        // also fails if the list was not built.
        EXPECT_EQ(stage(), 2) << "the list opens on the expandable stage";
        EXPECT_NE(harness->find(QStringLiteral("expandToggleFooter")), nullptr);
        harness->screenshot(QStringLiteral("home"), QStringLiteral("home_demo"));
    }

    // Walks the stages with each kind of input: pinch from 2 down to 0, wheel up to 2 and back to
    // 1, keys down to 0 and up to 2. Every accepted step needs afterCooldown() before the next;
    // inputs sent without it are there to be lost.
    TEST_F(HomeViews, PinchAndCtrlWheelStepOneStagePerCooldown)
    {
        ASSERT_NE(loadHome(), nullptr) << harness->errors().toStdString();
        ASSERT_TRUE(waitForCards());
        afterCooldown();

        // a two-finger pinch: together to 0.74 of the distance, then further within the cooldown
        // the test owns the device it makes (a leak otherwise, found by the address sanitizer)
        const std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
        QPointingDevice* touch = device.get();
        // The first finger stays at x = 440 throughout the pinch, so the distance is the second
        // finger's x less 440. It starts at 840 - 440 = 400.
        QTest::touchEvent(&harness->window(), touch).press(0, QPoint(440, 400)).press(1, QPoint(840, 400));
        // 730 - 440 = 290, and 290 / 400 = 0.725 of the starting distance, enough for one step in.
        QTest::touchEvent(&harness->window(), touch).move(0, QPoint(440, 400)).move(1, QPoint(730, 400)); // 290 / 400
        // waitForStage wants the page position to equal the index as well, so it returns only
        // after the move has finished, not when it begins.
        ASSERT_TRUE(waitForStage(1)) << "pinching in steps to the small grid";
        // The distance drops to 200, about 0.69 of 290, which would be another step if time had
        // passed. The manual clock has not moved since the last one.
        QTest::touchEvent(&harness->window(), touch).move(0, QPoint(440, 400)).move(1, QPoint(640, 400)); // 200 / 290
        // Proving that nothing happened needs time for it to happen: without settling, the check
        // could pass before a wrong step had shown.
        harness->settle();
        EXPECT_EQ(stage(), 1) << "a second step within the cooldown is lost";
        afterCooldown();
        // The same gesture goes on without lifting a finger. 580 - 440 = 140 is 0.7 of the last
        // distance, and now the cooldown is over.
        QTest::touchEvent(&harness->window(), touch).move(0, QPoint(440, 400)).move(1, QPoint(580, 400)); // 140 / 200
        EXPECT_TRUE(waitForStage(0));
        // Both fingers are lifted so that the three-finger gesture starts afresh instead of
        // continuing this pinch.
        QTest::touchEvent(&harness->window(), touch).release(0, QPoint(440, 400)).release(1, QPoint(580, 400));

        // three fingers spreading: no stage change (only a two-finger pinch zooms)
        afterCooldown();
        QTest::touchEvent(&harness->window(), touch)
            .press(0, QPoint(440, 400))
            .press(1, QPoint(640, 400))
            .press(2, QPoint(540, 500));
        // The first two fingers go from 200 to 800 apart, which as a pinch would ask for larger
        // cards. Stage 0 has room to grow and the cooldown is over, so only the third finger can
        // account for the stage staying put.
        QTest::touchEvent(&harness->window(), touch)
            .move(0, QPoint(240, 400))
            .move(1, QPoint(1040, 400))
            .move(2, QPoint(540, 600));
        test::drainEvents();
        EXPECT_EQ(stage(), 0) << "three fingers zoom nothing";
        QTest::touchEvent(&harness->window(), touch)
            .release(0, QPoint(240, 400))
            .release(1, QPoint(1040, 400))
            .release(2, QPoint(540, 600));

        // Ctrl + wheel forward twice at once: one step; after the cooldown another
        afterCooldown();
        // 120 is one notch of an ordinary wheel in Qt's units. Both events are sent with the clock
        // standing still, so the second falls within the first one's cooldown.
        ctrlWheel(120);
        ctrlWheel(120);
        ASSERT_TRUE(waitForStage(1));
        // The stage has already arrived at 1; settling gives a wrongly accepted second notch time
        // to carry it on to 2.
        harness->settle();
        EXPECT_EQ(stage(), 1);
        afterCooldown();
        ctrlWheel(120);
        EXPECT_TRUE(waitForStage(2));
        afterCooldown();
        ctrlWheel(-120);
        EXPECT_TRUE(waitForStage(1)) << "wheel back: smaller cards";

        // Ctrl + minus and Ctrl + plus (or =), one step each per cooldown
        afterCooldown();
        // Steps from 1 to 0 and starts the cooldown that the next key press, sent without moving
        // the clock, has to run into.
        harness->press(Qt::Key_Minus, Qt::ControlModifier);
        EXPECT_TRUE(waitForStage(0));
        harness->press(Qt::Key_Equal, Qt::ControlModifier);
        harness->settle();
        EXPECT_EQ(stage(), 0) << "within the cooldown";
        afterCooldown();
        harness->press(Qt::Key_Equal, Qt::ControlModifier);
        EXPECT_TRUE(waitForStage(1));
        afterCooldown();
        // Plus and equals share a key on many keyboards, with and without Shift, so both codes are
        // tried as the same command.
        harness->press(Qt::Key_Plus, Qt::ControlModifier);
        EXPECT_TRUE(waitForStage(2));
    }

    // Requests that keep coming while the page moves to the next stage (a wheel turned on, each
    // notch past the cooldown) let it arrive: they do not start the move again.
    TEST_F(HomeViews, StageRequestsDuringTheMoveLetThePageArrive)
    {
        ASSERT_NE(loadHome(), nullptr) << harness->errors().toStdString();
        ASSERT_TRUE(waitForCards());
        // The start must be stage 2: the wait below counts on stage 3 being just one step forward.
        ASSERT_EQ(stage(), 2);
        // The condition acts as well as looks: each time it is tried it moves the clock past the
        // cooldown and sends one more notch, so requests keep arriving while the page is on its
        // way. If each restarted the move, stage 3 would not come before the wait runs out.
        EXPECT_TRUE(harness->waitFor([&] {
            if (stage() == 3) {
                return true;
            }
            afterCooldown();
            ctrlWheel(120);
            return false;
        })) << "the page never reached the full cards";
    }

    // Opens a card by its footer, lets several readings arrive and checks that the same item still
    // shows the same device, still open, and that its settings button leads to that device.
    TEST_F(HomeViews, ExpandedCardStaysExpandedAcrossUpdates)
    {
        ASSERT_NE(loadHome(), nullptr) << harness->errors().toStdString();
        // every demo device listed first: a newcomer in front would push the opened card down,
        // out of the window, before its settings button is clicked (shown devices keep their places)
        ASSERT_TRUE(waitForEveryDemoDevice());
        // Clicks go to a place in the window, so the cards must have stopped moving before one is
        // aimed at.
        harness->settle();
        // A QPointer turns null when its item is destroyed, which is how a rebuilt card is told
        // from a kept one below. The card is looked up inside the visible stage because the other
        // stages hold cards with the same object name.
        QPointer<QQuickItem> card = firstCard();
        ASSERT_TRUE(card);
        // The key is kept because a surviving item is not enough: the view could show another
        // device in the same card.
        const QString key = card->property("deviceKey").toString();
        ASSERT_TRUE(harness->click(harness->find(QStringLiteral("expandToggleFooter"), card)));
        ASSERT_TRUE(harness->waitFor([&] { return card->property("expanded").toBool(); }));
        ASSERT_TRUE(
            harness->waitFor([&] { return harness->find(QStringLiteral("deviceSettingsButton"), card) != nullptr; }));

        // dataChanged reports rows changed in place; a model reset or an inserted row would not
        // count here. Four of them show that readings really came while the card was open.
        QSignalSpy updates(model(), &QAbstractItemModel::dataChanged);
        ASSERT_TRUE(harness->waitFor([&] { return updates.count() >= 4; }, 6s)) << "the demo readings change";
        EXPECT_TRUE(card) << "the card was kept, not rebuilt";
        EXPECT_EQ(card->property("deviceKey").toString(), key);
        EXPECT_TRUE(card->property("expanded").toBool());
        // Looked up again after the updates rather than kept from before, since the card's inner
        // items could have been remade.
        QQuickItem* settingsButton = harness->find(QStringLiteral("deviceSettingsButton"), card);
        ASSERT_NE(settingsButton, nullptr);

        // the settings button goes to the device's settings, its key as a query value
        ASSERT_TRUE(harness->click(settingsButton));
        // Colons in the key are percent-encoded, so a key starting D4:3A appears in the address as
        // D4%3A3A.
        EXPECT_EQ(harness->singletonObject("Router")->property("location").toString(),
            QStringLiteral("/deviceSetting?id=") + QString::fromLatin1(QUrl::toPercentEncoding(key)));
    }

    // Snapshots fed straight to the model, on every stage at once (pages off screen keep their cards):
    // new readings update the cards in place, an arrival or a departure makes or drops only that
    // device's cards.
    TEST_F(HomeViews, SnapshotsUpdateCardsInPlace)
    {
        // tall enough for four full cards: none leaves the views' reach when one arrives in front
        makeHarness(QStringLiteral("light"), QStringLiteral("en"), QSize(1280, 1600));
        // With a null scanBloc the list gets no devices from a scan, so the model holds exactly
        // what the test applies.
        ASSERT_NE(harness->load(QuickHarness::appQml("Pages/DevicesList.qml"),
                      {{QStringLiteral("scanBloc"), QVariant::fromValue<QObject*>(nullptr)}}),
            nullptr)
            << harness->errors().toStdString();
        // Read after makeHarness, which put a new clock in place of the one SetUp made.
        const std::int64_t start = clock->nowMicros();
        // Builds one full list of devices whose values follow from the round: round 5 gives 25.0
        // degrees, -55 dBm and a time 2.5 s after the start. A device is absent from a snapshot
        // simply by leaving its key out.
        auto snapshot = [&](int round, const QStringList& keys) {
            QList<Device> devices;
            for (const QString& key : keys) {
                SensorData readings;
                readings.mac = key;
                readings.temp = 20.0 + round;
                readings.rssi = -50 - round;
                devices << TelemetryDevice(
                    DeviceKey{key}, Metrics{readings, QStringLiteral("Sensor"), start + round * 500'000});
            }
            return devices;
        };
        const QStringList three{QStringLiteral("D4:3A:2C:00:00:01"), QStringLiteral("D4:3A:2C:00:00:02"),
            QStringLiteral("D4:3A:2C:00:00:03")};
        // Stages 0 to 3 each make their own card for a device, so three devices give 3 * 4 = 12
        // cards and one device accounts for four.
        const int stages = 4;
        model()->applyDevices(snapshot(0, three));
        model()->setExpanded(three[1], true);
        // itemsNamed walks the whole item tree, shown or not, so the cards of the pages off screen
        // are counted too.
        ASSERT_TRUE(harness->waitFor([&] { return itemsNamed(QStringLiteral("deviceCard")).size() == 3 * stages; }))
            << itemsNamed(QStringLiteral("deviceCard")).size() << " cards";
        harness->settle();

        const QList<QQuickItem*> made = itemsNamed(QStringLiteral("deviceCard"));
        // Weak pointers to the twelve cards, taken once and compared after each change. Plain
        // pointers could not show that a card had been destroyed.
        QList<QPointer<QQuickItem>> before(made.begin(), made.end());
        // Gives the device keys of cards made since the list was taken. A destroyed card's entry
        // is null, so a new card that happens to get the same address is not mistaken for the old
        // one.
        auto cardsNotIn = [&](const QList<QPointer<QQuickItem>>& known) {
            QStringList keys;
            for (QQuickItem* item : itemsNamed(QStringLiteral("deviceCard"))) {
                if (!known.contains(item)) {
                    keys << item->property("deviceKey").toString();
                }
            }
            return keys;
        };
        // Counts the cards destroyed since the list was taken, by their null entries.
        auto lost = [&](const QList<QPointer<QQuickItem>>& known) {
            return int(std::count_if(
                known.begin(), known.end(), [](const QPointer<QQuickItem>& item) { return item.isNull(); }));
        };

        for (int round = 1; round <= 5; ++round) {
            model()->applyDevices(snapshot(round, three));
            // Settling after each round makes the views handle every snapshot; applied in one go,
            // five rounds might be seen as a single change.
            harness->settle();
        }
        EXPECT_NE(harness->findText(QStringLiteral("25.0°")), nullptr) << "the cards show the last readings";
        EXPECT_EQ(lost(before), 0) << "no card destroyed for readings";
        EXPECT_EQ(cardsNotIn(before), QStringList()) << "no card made for readings";
        QQuickItem* expanded = nullptr;
        // The search stays within stage 2, the expandable one, because every stage has a card with
        // this key.
        for (QQuickItem* item : itemsNamed(QStringLiteral("deviceCard"), harness->find(QStringLiteral("zoomStage2")))) {
            expanded = item->property("deviceKey").toString() == three[1] ? item : expanded;
        }
        ASSERT_NE(expanded, nullptr);
        EXPECT_TRUE(expanded->property("expanded").toBool());
        EXPECT_NE(harness->find(QStringLiteral("deviceSettingsButton"), expanded), nullptr)
            << "the expanded card stays open";

        // one device arrives: one card per stage, the others kept
        QStringList four = three;
        // The newcomer goes between the first and second device, so the rows behind it must move
        // without their cards being remade.
        four.insert(1, QStringLiteral("D4:3A:2C:00:00:04"));
        model()->applyDevices(snapshot(6, four));
        harness->settle(50ms);
        EXPECT_EQ(lost(before), 0);
        // The expected value is a list of four copies of the new key, one card per stage. All
        // entries are equal, so the order in which the cards are found does not matter.
        EXPECT_EQ(cardsNotIn(before), QStringList(stages, four[1]));
        EXPECT_TRUE(model()->isExpanded(three[1]));

        // one leaves: only its cards go
        model()->applyDevices(snapshot(7, {four[1], three[1], three[2]}));
        harness->settle(50ms);
        // Leaving out the first device drops its four cards out of the twelve; the newcomer's
        // cards are not in this list.
        EXPECT_EQ(lost(before), stages) << "the cards of the device that left";
        for (const QPointer<QQuickItem>& item : before) {
            // The four destroyed entries are null and skipped; the eight left must belong to the
            // two devices that stayed.
            if (item) {
                EXPECT_NE(item->property("deviceKey").toString(), three[0]);
            }
        }
    }

    // Lists fed straight to the model: devices the scan would never show in this form.
    TEST_F(HomeViews, CardsOfUnusualDevices)
    {
        QQuickItem* list = harness->load(QuickHarness::appQml("Pages/DevicesList.qml"),
            {{QStringLiteral("scanBloc"), QVariant::fromValue<QObject*>(nullptr)}});
        ASSERT_NE(list, nullptr) << harness->errors().toStdString();
        // Only the collision flag and the MAC are set, so the card has a single reading to show.
        SensorData collisionOnly;
        collisionOnly.collision = true;
        collisionOnly.mac = QStringLiteral("D4:3A:2C:10:00:99");
        SensorData readings;
        // Shown with one decimal, -3.26 becomes -3.3, which checks rounding on a negative value.
        readings.temp = -3.26;
        readings.rssi = -91;
        const std::int64_t now = clock->nowMicros();
        // The second device has neither a definition nor a name, the case in which the card needs
        // a title of its own.
        model()->applyDevices({TelemetryDevice(DeviceKey{QStringLiteral("A")},
                                   Metrics{collisionOnly, QStringLiteral("Door sensor"), now}),
            UnknownDevice(DeviceKey{QStringLiteral("B")}, Metrics{readings, std::nullopt, now})});
        ASSERT_TRUE(harness->waitFor([&] { return harness->find(QStringLiteral("deviceCard")) != nullptr; }));
        // Both cards are opened because the rows, the MAC and the QR code checked below are looked
        // for in an open card.
        model()->setExpanded(QStringLiteral("A"), true);
        model()->setExpanded(QStringLiteral("B"), true);
        harness->settle(400ms);

        EXPECT_NE(harness->findText(QStringLiteral("Unknown")), nullptr) << "no definition: titled Unknown";
        EXPECT_NE(harness->findText(QStringLiteral("-3.3°")), nullptr) << "and still shows its readings";
        EXPECT_NE(harness->findText(QStringLiteral("-91 dBm")), nullptr);
        QQuickItem* doorCard = harness->find(QStringLiteral("deviceCard"));
        ASSERT_NE(doorCard, nullptr);
        int inputRows = 0;
        QString inputValue;
        // Any row other than the input fails the test: readings the device did not send must not
        // appear as empty rows.
        for (QQuickItem* row : itemsNamed(QStringLiteral("sensorRow"), doorCard)) {
            if (row->property("label").toString() == QLatin1String("Input 1")) {
                ++inputRows;
                inputValue = row->property("value").toString();
            } else {
                ADD_FAILURE() << "unexpected row " << row->property("label").toString().toStdString();
            }
        }
        EXPECT_EQ(inputRows, 1);
        // A collision flag that is true is written as the value 1.
        EXPECT_EQ(inputValue, QStringLiteral("1"));
        harness->screenshot(QStringLiteral("home"), QStringLiteral("cards_unusual"));

        // the MAC: a long press copies it (the clipboard is the process's: a run before may have left
        // the same text there)
        QGuiApplication::clipboard()->clear();
        QObject* messenger = harness->singletonObject("SnackBarMessenger");
        // The button stays down until both effects are there, the copied text and the message, so
        // the check does not depend on which comes first. The fixture shortens the hold to 100 ms.
        ASSERT_TRUE(longPress(harness->find(QStringLiteral("macRow"), doorCard), [&] {
            return QGuiApplication::clipboard()->text() == QStringLiteral("D4:3A:2C:10:00:99")
                && !messenger->property("message").toString().isEmpty();
        }));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("D4:3A:2C:10:00:99"));
        EXPECT_EQ(messenger->property("message").toString(), QStringLiteral("MAC Adress copied to your clipboard"));

        // the QR code: a long press shares a 512 × 512 PNG
        ASSERT_TRUE(
            longPress(harness->find(QStringLiteral("macQr"), doorCard), [&] { return !share->shared.isEmpty(); }));
        // The recording service keeps the paths it is given and opens nothing; one entry means
        // that one hold shared one file.
        ASSERT_EQ(share->shared.size(), 1);
        // The picture is read back from the shared path. A missing or unreadable file would give
        // an empty image, so the size check covers that too.
        const QImage picture(share->shared.first());
        EXPECT_EQ(picture.size(), QSize(512, 512));
        // Nothing else takes the file over here, so the test deletes it itself.
        QFile::remove(share->shared.first());
    }

    // The search: Ctrl+F opens the field, typing narrows the list to the matching devices in their
    // order and the title bar counts them, a kind chip narrows further, Esc clears and closes.
    TEST_F(HomeViews, SearchNarrowsTheListAndEscClearsIt)
    {
        ASSERT_NE(loadHome(), nullptr) << harness->errors().toStdString();
        ASSERT_TRUE(waitForCards(4));
        // All twelve devices must be listed before filtering, so that late arrivals do not change
        // the counts in the middle of the checks.
        ASSERT_TRUE(waitForEveryDemoDevice());
        EXPECT_EQ(harness->find(QStringLiteral("searchField")), nullptr) << "closed at first";
        EXPECT_EQ(harness->find(QStringLiteral("filterCount")), nullptr);

        harness->press(Qt::Key_F, Qt::ControlModifier);
        QQuickItem* field = harness->find(QStringLiteral("searchField"));
        ASSERT_NE(field, nullptr) << "Ctrl+F opens the search";
        EXPECT_TRUE(field->hasActiveFocus());
        // Reads the keys from the model's rows, so it gives the devices left by the filter, in the
        // order shown. It asks for the model anew on each call.
        auto shownKeys = [&] {
            QStringList keys;
            for (int i = 0; i < model()->rowCount(); ++i) {
                keys << model()->data(model()->index(i), DeviceListModel::KeyRole).toString();
            }
            return keys;
        };
        // both climate sensors listed (the demo devices come one after another)
        ASSERT_TRUE(
            harness->waitFor([&] { return shownKeys().filter(QStringLiteral("D4:3A:2C:10:00:0")).size() == 2; }, 10s))
            << shownKeys().join(QLatin1Char(' ')).toStdString();
        // Taken before anything is typed: this is the unfiltered order that the narrowed list has
        // to keep.
        const QStringList expected = shownKeys().filter(QStringLiteral("D4:3A:2C:10:00:0"));
        // Typed in lower case and without colons, yet it has to match keys beginning
        // D4:3A:2C:10:00:0.
        harness->type(QStringLiteral("3a2c1000"));
        ASSERT_TRUE(harness->waitFor([&] { return model()->rowCount() == 2; }))
            << model()->rowCount() << " of " << model()->totalCount();
        EXPECT_EQ(shownKeys(), expected) << "in the list's order";
        const int total = model()->totalCount();
        // With more than two devices in all, two rows prove that the filter hid something.
        ASSERT_GT(total, 2);
        QQuickItem* count = harness->find(QStringLiteral("filterCount"));
        ASSERT_NE(count, nullptr);
        // The first number is the rows shown and the second all devices known, so twelve devices
        // read "2 of 12".
        EXPECT_EQ(count->property("text").toString(), QStringLiteral("2 of %1").arg(total));
        harness->screenshot(QStringLiteral("home"), QStringLiteral("search"));

        // a chip of another kind: nothing left, and the list says so
        ASSERT_TRUE(harness->click(QStringLiteral("kindChip_gateway")));
        // Text and chip must both match. The two devices the text leaves are no gateways, so
        // nothing remains.
        ASSERT_TRUE(harness->waitFor([&] { return model()->rowCount() == 0; }));
        EXPECT_NE(harness->find(QStringLiteral("noMatches")), nullptr);
        EXPECT_EQ(count->property("text").toString(), QStringLiteral("0 of %1").arg(total));
        // the chip alone: the gateways
        field->forceActiveFocus();
        // Selecting everything and deleting it empties the text but leaves the chip on, so the two
        // gateways come back by their kind alone.
        harness->press(Qt::Key_A, Qt::ControlModifier);
        harness->press(Qt::Key_Backspace);
        ASSERT_TRUE(harness->waitFor([&] { return model()->rowCount() == 2; })) << model()->rowCount();
        EXPECT_EQ(shownKeys().filter(QStringLiteral("E0:6A:3D:00:00:0")).size(), 2)
            << shownKeys().join(QLatin1Char(' ')).toStdString();

        harness->press(Qt::Key_Escape);
        EXPECT_EQ(harness->find(QStringLiteral("searchField")), nullptr) << "Esc closes the search";
        EXPECT_EQ(harness->find(QStringLiteral("filterCount")), nullptr);
        EXPECT_EQ(harness->find(QStringLiteral("filterBar")), nullptr);
        EXPECT_FALSE(model()->filtering()) << "and clears the text and the chips";
        // With no filter the rows shown are again all the devices, so the two counts must agree.
        EXPECT_EQ(model()->rowCount(), model()->totalCount());

        // in Russian the count reads "из"
        makeHarness(QStringLiteral("dark"), QStringLiteral("ru"));
        // The harness was rebuilt just above, so field and count now point to items that are gone;
        // everything from here on is looked up again.
        ASSERT_NE(loadHome(), nullptr) << harness->errors().toStdString();
        ASSERT_TRUE(waitForCards(4));
        ASSERT_TRUE(harness->click(QStringLiteral("searchButton")));
        harness->type(QStringLiteral("E0:6A:3D:00:00:01"));
        ASSERT_TRUE(harness->waitFor([&] { return model()->rowCount() == 1; }));
        // The total is read at the moment of comparison instead of being fixed at twelve, as only
        // four cards were waited for here.
        EXPECT_EQ(harness->find(QStringLiteral("filterCount"))->property("text").toString(),
            QStringLiteral("1 из %1").arg(model()->totalCount()));
        harness->screenshot(QStringLiteral("home"), QStringLiteral("search_dark"));
    }

    // The expanded card: live charts of the device's history and, on request, its last packets in
    // hexadecimal with a copy button; collapsed cards have neither.
    TEST_F(HomeViews, ExpandedCardShowsChartsAndRawAdvertisement)
    {
        ASSERT_NE(loadHome(), nullptr) << harness->errors().toStdString();
        ASSERT_TRUE(waitForCards(3));
        const QString key = QStringLiteral("D4:3A:2C:10:00:01");
        // The history comes from the same locator the app uses, so these are the samples the
        // charts will draw.
        auto history = sl().get<DeviceHistory>();
        // the history follows the test's clock: move it past the spacing between new readings
        for (int i = 0; i < 4; ++i) {
            // Each round notes the count, moves the test's clock by 3 s and then waits in real
            // time for the radio's next reading to be stored. Four rounds guarantee at least four
            // samples.
            const int before = history->sampleCount(key);
            clock->advance(3s);
            ASSERT_TRUE(harness->waitFor([&] { return history->sampleCount(key) > before; }, 5s)) << i;
        }
        EXPECT_EQ(
            itemsNamed(QStringLiteral("historyChart_rssi"), harness->find(QStringLiteral("zoomStage2"))).size(), 0)
            << "no chart while collapsed";

        model()->setExpanded(key, true);
        QQuickItem* card = nullptr;
        // The condition also stores the card it finds. Every stage has a card for this key, so it
        // must also be expanded, and its chart must exist before the wait ends.
        ASSERT_TRUE(harness->waitFor([&] {
            card = harness->findWhere([&](QQuickItem* item) {
                return item->objectName() == QLatin1String("deviceCard")
                    && item->property("deviceKey").toString() == key && item->property("expanded").toBool();
            });
            return card && harness->find(QStringLiteral("historyChart_rssi"), card);
        }));
        QQuickItem* signal = harness->find(QStringLiteral("historyChart_rssi"), card);
        // At least the four samples gathered above; more may have been stored before or since.
        EXPECT_GE(signal->property("pointCount").toInt(), 4);
        EXPECT_TRUE(harness->find(QStringLiteral("historyChart_temp"), card)->property("hasData").toBool());
        // The whole of stage 2 is searched, so a chart made in any other card there would raise
        // the count.
        EXPECT_EQ(
            itemsNamed(QStringLiteral("historyChart_rssi"), harness->find(QStringLiteral("zoomStage2"))).size(), 1)
            << "only the expanded card draws";
        // The number is copied before the clock moves, because the chart's own property changes as
        // new samples arrive.
        const int points = signal->property("pointCount").toInt();
        clock->advance(3s);
        EXPECT_TRUE(harness->waitFor([&] { return signal->property("pointCount").toInt() > points; }, 5s))
            << "the chart follows new readings";

        EXPECT_EQ(harness->find(QStringLiteral("rawRow"), card), nullptr) << "the raw view waits to be asked";
        QQuickItem* toggle = harness->find(QStringLiteral("rawToggle"), card);
        ASSERT_NE(toggle, nullptr);
        // The open card can be taller than the window, and a click has to land on an item inside
        // it.
        harness->scrollIntoView(toggle);
        ASSERT_TRUE(harness->click(toggle));
        ASSERT_TRUE(harness->waitFor([&] { return harness->find(QStringLiteral("rawRow"), card) != nullptr; }));
        // the sensor's maker frame, as hexadecimal byte pairs
        const QRegularExpression bytes(QStringLiteral("^[0-9A-F]{2}( [0-9A-F]{2})+$"));
        // The pattern wants at least two upper-case byte pairs: "0A FF 12" matches, while a lone
        // "0A" or a line of words does not.
        QQuickItem* hex = harness->findWhere(
            [&](QQuickItem* item) {
                return item->objectName() == QLatin1String("rawHex")
                    && bytes.match(item->property("text").toString()).hasMatch();
            },
            card);
        ASSERT_NE(hex, nullptr);
        harness->scrollIntoView(harness->find(QStringLiteral("rawPanel"), card));
        harness->screenshot(QStringLiteral("home"), QStringLiteral("expanded_chart_raw"));

        // Emptied first, so that the text read below can only come from this click.
        QGuiApplication::clipboard()->clear();
        ASSERT_TRUE(harness->click(harness->find(QStringLiteral("rawCopyButton"), card)));
        // the rows are made again when a new advertisement arrives, so the shown item may be gone by
        // now: the copied text is checked line by line against the clipboard format instead
        const QString copied = QGuiApplication::clipboard()->text();
        // At least one line must carry data: the pattern below would also accept a copy in which
        // every line says there is none.
        EXPECT_TRUE(copied.contains(QStringLiteral(" 0x"))) << copied.toStdString();
        // Accepts lines such as "advertisement 0x1234: 0A FF" or "scan response: no manufacturer
        // data", anchored at both ends so that nothing may follow.
        const QRegularExpression copiedLine(QStringLiteral("^(advertisement|scan response|advertising data)"
                                                           "( 0x[0-9A-F]{4}: [0-9A-F]{2}( [0-9A-F]{2})*"
                                                           "|: no manufacturer data)$"));
        // Splitting keeps empty parts, so a blank line or a newline at the end of the copied text
        // would fail the pattern.
        for (const QString& line : copied.split(QLatin1Char('\n'))) {
            EXPECT_TRUE(copiedLine.match(line).hasMatch()) << line.toStdString();
        }
        EXPECT_EQ(harness->singletonObject("SnackBarMessenger")->property("message").toString(),
            QStringLiteral("Raw advertisement copied to the clipboard"));
    }

    // A device's charts over a history with a minute unheard in it: the line stops at the gap and
    // starts again after it (nothing is drawn across it), and each chart writes its scale, the
    // lowest and highest value it shows.
    TEST_F(HomeViews, ChartsBreakAtAGapAndShowTheirScale)
    {
        const QString key = QStringLiteral("D4:3A:2C:00:00:09");
        auto history = sl().get<DeviceHistory>();
        // heard every 2 s for 20 s, not for a minute, then every 2 s for 20 s again
        auto hear = [&](int second) {
            SensorData readings;
            // Both ends of the range fall on seconds that are heard: 0 gives -70, and 84 gives 84
            // * 7 = 588, 588 % 31 = 30, so -40. The scale checked below depends on this.
            readings.rssi = -70 + (second * 7) % 31; // -70 … -40
            // Second 0 gives 18.5; second 94 gives 47 % 12 = 11, so 18.5 + 5.5 = 24.0. Changing
            // the heard seconds can lose these extremes.
            readings.temp = 18.5 + (second / 2 % 12) * 0.5; // 18.5 … 24.0
            history->record({TelemetryDevice(DeviceKey{key}, Metrics{readings, QStringLiteral("Sensor"), second})});
        };
        // Seconds 0 to 20 and 80 to 100 in steps of two are 11 + 11 = 22 samples, the point count
        // expected below.
        for (int second = 0; second <= 100; second += 2) {
            if (second <= 20 || second >= 80) {
                hear(second);
            }
            // The clock moves in the silent stretch too; that is what puts 60 s between the
            // samples at 20 and 80 in the history.
            clock->advance(2s);
        }
        ASSERT_NE(harness->load(QuickHarness::appQml("Pages/HistoryPanel.qml"), {{QStringLiteral("deviceKey"), key}}),
            nullptr)
            << harness->errors().toStdString();
        harness->settle();

        // One row per chart: the channel that ends the object names, and the two labels as the
        // chart writes them with their units.
        struct Scale {
            const char* channel;
            const char* lowest;
            const char* highest;
        };
        const Scale scales[] = {{"rssi", "-70 dBm", "-40 dBm"}, {"temp", "18.5°", "24.0°"}};
        for (const Scale& scale : scales) {
            const QString channel = QString::fromLatin1(scale.channel);
            QQuickItem* chart = harness->find(QStringLiteral("historyChart_") + channel);
            ASSERT_NE(chart, nullptr) << scale.channel;
            EXPECT_EQ(chart->property("pointCount").toInt(), 22) << scale.channel;
            EXPECT_EQ(chart->property("segmentCount").toInt(), 2) << scale.channel << ": one line each side of the gap";
            QQuickItem* lowest = harness->find(QStringLiteral("historyMin_") + channel);
            QQuickItem* highest = harness->find(QStringLiteral("historyMax_") + channel);
            ASSERT_TRUE(lowest && highest) << scale.channel << ": the scale is written";
            EXPECT_EQ(lowest->property("text").toString(), QString::fromUtf8(scale.lowest));
            EXPECT_EQ(highest->property("text").toString(), QString::fromUtf8(scale.highest));
            // level with the chart's bottom and top
            const QRectF plot = chart->mapRectToScene(chart->boundingRect());
            // The label's top edge is compared with the plot's top and, next, the other label's
            // bottom edge with its bottom, both in scene coordinates with 4 units of play.
            EXPECT_LE(std::abs(highest->mapToScene(QPointF(0, 0)).y() - plot.top()), 4) << scale.channel;
            EXPECT_LE(std::abs(lowest->mapToScene(QPointF(0, lowest->height())).y() - plot.bottom()), 4)
                << scale.channel;
        }

        // the signal chart drawn: 100 s wide, the newest sample at the right edge; the gap lies from
        // 80 s to 20 s before it
        QQuickItem* chart = harness->find(QStringLiteral("historyChart_rssi"));
        // Drawn in by 3 on each side so that columns are measured on the plotted area and not on
        // the chart's edge.
        const QRectF plot = chart->mapRectToScene(chart->boundingRect()).adjusted(3, 3, -3, -3);
        const QImage picture = harness->window().grabWindow();
        // The grabbed image may have more pixels than the window has units: 2560 pixels for a
        // window 1280 wide give a scale of 2, by which positions are multiplied before a pixel is
        // read.
        const double scale = double(picture.width()) / harness->window().width();
        // the colours met down one column of the plot, between its dashed top and bottom lines
        auto colours = [&](double secondsBefore) {
            QSet<QRgb> met;
            // Time runs leftwards from the right edge: 50 s before the newest sample is half the
            // plot's width back.
            const int x = int((plot.right() - secondsBefore / 100 * plot.width()) * scale);
            for (int y = int((plot.top() + 2) * scale); y < int((plot.bottom() - 2) * scale); ++y) {
                met.insert(picture.pixel(x, y));
            }
            return met.size();
        };
        EXPECT_GT(colours(90), 1) << "the line and its area before the gap";
        // A single colour down the whole column is the bare background. Columns 90 and 10 s back
        // fall at seconds 10 and 90, inside the two heard stretches, and 50 s back is in the
        // middle of the gap.
        EXPECT_EQ(colours(50), 1) << "nothing drawn across the gap";
        EXPECT_GT(colours(10), 1) << "the line and its area after the gap";
        harness->screenshot(QStringLiteral("home"), QStringLiteral("chart_gap"));
    }

    // The export writes the devices the search shows to the chosen file and says so; a file that
    // cannot be written is reported.
    TEST_F(HomeViews, ExportWritesTheShownDevices)
    {
        auto picker = std::make_shared<ScriptedFilePicker>();
        // Registered before the page is loaded, so that the export finds this picker and no dialog
        // opens.
        sl().registerSingleton<FilePicker>(picker);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("site"));
        // The first answer has no extension, which the export has to add; the second lies in a
        // folder that does not exist, so writing there must fail.
        picker->pushSavePath(path);
        picker->pushSavePath(folder.filePath(QStringLiteral("missing/folder/site.jsonl")));
        ASSERT_NE(loadHome(), nullptr) << harness->errors().toStdString();
        ASSERT_TRUE(waitForCards(4));
        ASSERT_TRUE(harness->click(QStringLiteral("searchButton")));
        harness->type(QStringLiteral("2c:10:00"));
        ASSERT_TRUE(harness->waitFor([&] { return model()->rowCount() == 2; }));

        QObject* messenger = harness->singletonObject("SnackBarMessenger");
        ASSERT_TRUE(harness->click(QStringLiteral("exportButton")));
        ASSERT_TRUE(harness->waitFor([&] { return harness->find(QStringLiteral("exportCsvItem")) != nullptr; }));
        ASSERT_TRUE(harness->click(QStringLiteral("exportCsvItem")));
        // Any message ends the wait, so a failed export shows its text in the comparison below
        // instead of running out the time.
        ASSERT_TRUE(harness->waitFor([&] { return !messenger->property("message").toString().isEmpty(); }));
        EXPECT_EQ(messenger->property("message").toString(), QStringLiteral("Exported 2 devices to %1.csv").arg(path));
        EXPECT_TRUE(picker->lastSuggestedName().endsWith(QLatin1String(".csv")));
        QFile file(path + QStringLiteral(".csv"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the extension is added when none is typed";
        const QList<QByteArray> lines = file.readAll().split('\n');
        // The text ends with a newline, so splitting gives a fourth, empty part after the header
        // and the two devices.
        ASSERT_EQ(lines.size(), 4) << "header, two devices, end";
        for (int row = 0; row < 2; ++row) {
            EXPECT_TRUE(lines[row + 1].startsWith(
                model()->data(model()->index(row), DeviceListModel::KeyRole).toString().toLatin1() + ','))
                << "the shown devices in the list's order: " << lines[row + 1].toStdString();
        }

        // Clearing the first message makes sure that whatever is read next comes from the second
        // export.
        QMetaObject::invokeMethod(messenger, "clear");
        ASSERT_TRUE(harness->click(QStringLiteral("exportButton")));
        ASSERT_TRUE(harness->waitFor([&] { return harness->find(QStringLiteral("exportJsonLinesItem")) != nullptr; }));
        ASSERT_TRUE(harness->click(QStringLiteral("exportJsonLinesItem")));
        ASSERT_TRUE(harness->waitFor([&] {
            return messenger->property("message").toString().startsWith(QLatin1String("Could not export the list"));
        })) << messenger->property("message").toString().toStdString();
        // A failed export must not leave the file behind either.
        EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("missing/folder/site.jsonl"))));
    }

    // Every stage in both themes (the dark one in Russian), saved under the build tree's artifacts
    // for review.
    TEST_F(HomeViews, ScreenshotsOfEveryStageInBothThemes)
    {
        for (const auto& [theme, language] : {std::pair{QStringLiteral("light"), QStringLiteral("en")},
                 std::pair{QStringLiteral("dark"), QStringLiteral("ru")}}) {
            // Each pass starts from fresh services, so the stage, the expanded card and the device
            // list of the first theme do not carry over into the second.
            makeHarness(theme, language);
            ASSERT_NE(loadHome(), nullptr) << harness->errors().toStdString();
            ASSERT_TRUE(waitForCards(4));
            ASSERT_TRUE(waitForEveryDemoDevice());
            QQuickItem* card = firstCard();
            ASSERT_NE(card, nullptr);
            // Opened through the model rather than by a click, so that the picture of stage 2
            // shows an open card among closed ones.
            model()->setExpanded(card->property("deviceKey").toString(), true);
            harness->settle();
            harness->screenshot(QStringLiteral("home"), QStringLiteral("stage2_%1").arg(theme));
            // From stage 2 the page goes to 3, back through 2 to 1, then to 0. Each request moves
            // one stage, hence the inner loop.
            for (int target : {3, 1, 0}) {
                while (stage() != target) {
                    const int from = stage();
                    afterCooldown();
                    target > from ? zoom()->requestForward() : zoom()->requestBackward();
                    // Waits until the page has left the old stage and stands exactly on the new
                    // one, so that the next request does not meet a page still moving.
                    ASSERT_TRUE(harness->waitFor(
                        [&] { return stage() != from && zoomable()->property("pagePosition").toDouble() == stage(); }));
                }
                harness->settle();
                harness->screenshot(QStringLiteral("home"), QStringLiteral("stage%1_%2").arg(target).arg(theme));
            }
        }
    }

} // namespace
} // namespace korvane
