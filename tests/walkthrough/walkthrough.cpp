// The walkthrough: the application library loaded as the runner loads it (data/app.so beside the
// executables), in a real 1280 × 720 window, with the demo radio and the data folder given in
// KORVANE_DATA_DIR, driven through the application as a new user would. A screenshot is saved at
// every step (artifacts/walkthrough/). tests/e2e/walkthrough.sh runs the first start and then the
// restart, each in its own process, over one fresh data folder.
#include "app/app_entry.h"
#include "tests/support/quick/window_driver.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QImage>
#include <QLibrary>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>

using namespace std::chrono_literals;
using korvane::test::WindowDriver;

namespace {

const QString kSensor = QStringLiteral("D4:3A:2C:10:00:01");
const QString kGateway = QStringLiteral("E0:6A:3D:00:00:01");
const QString kOtaDevice = QStringLiteral("D4:3A:2C:A0:00:10");
// the demo's sensor whose settings are locked (it refuses every interval write) and its gateway
// whose field bus stalls on binding (a save with sensors stops part way)
const QString kLockedSensor = QStringLiteral("D4:3A:2C:41:00:41");
const QString kStallingGateway = QStringLiteral("E0:6A:3D:00:00:02");
// long enough to fill a card's name line
const QString kSensorName = QStringLiteral("Склад 3, северная стена у ворот погрузочной рампы");

// The application as the runner starts it: library from the data folder, a window of the
// runner's size, the arguments of `korvane --demo`.
class RunningApplication : public WindowDriver {
public:
    RunningApplication()
        : m_library(QStringLiteral(KORVANE_BUILD_DIR "/data/app.so"))
    {
        m_window = std::make_unique<QQuickWindow>();
        m_window->setTitle(QStringLiteral("korvane"));
        m_window->setGeometry(10, 10, 1280, 720);
        drive(m_window.get());
    }

    bool start(QString* error)
    {
        if (!m_library.load()) {
            *error = m_library.errorString();
            return false;
        }
        auto run = reinterpret_cast<decltype(&korvane_app_run)>(m_library.resolve(KORVANE_APP_ENTRY_SYMBOL));
        if (run == nullptr) {
            *error = m_library.errorString();
            return false;
        }
        const QStringList arguments{QStringLiteral("--demo")};
        if (!run(m_window.get(), &arguments)) {
            *error = QStringLiteral("the application could not be started in the window");
            return false;
        }
        m_window->show();
        return true;
    }

    // the page on top of the shell's stack, once its transition has ended
    QQuickItem* topPage() const
    {
        QQuickItem* stack = find(QStringLiteral("pageStack"));
        if (stack == nullptr || stack->property("busy").toBool()) {
            return nullptr;
        }
        return stack->property("currentItem").value<QQuickItem*>();
    }
    bool onPage(const QString& objectName) const
    {
        QQuickItem* page = topPage();
        return page != nullptr && page->objectName() == objectName;
    }
    bool waitForPage(const QString& objectName, std::chrono::milliseconds limit = 10s)
    {
        return waitFor([&] { return onPage(objectName); }, limit);
    }

    // the device's card on the stage in view
    QQuickItem* card(const QString& mac) const
    {
        QQuickItem* stagePage = find(QStringLiteral("zoomStage%1").arg(stage()));
        if (stagePage == nullptr) {
            return nullptr;
        }
        return findWhere(
            [&](QQuickItem* item) {
                return item->objectName() == QLatin1String("deviceCard") && item->property("mac").toString() == mac;
            },
            stagePage);
    }
    // the device's card, scrolling down the list to it as a user would (a list makes only the
    // cards in view)
    QQuickItem* scrollToCard(const QString& mac)
    {
        QQuickItem* stagePage = find(QStringLiteral("zoomStage%1").arg(stage()));
        QQuickItem* flickable = stagePage
            ? findWhere([](QQuickItem* item) { return item->inherits("QQuickFlickable"); }, stagePage)
            : nullptr;
        if (flickable == nullptr) {
            return card(mac);
        }
        flickable->setProperty("contentY", 0);
        settle();
        for (int page = 0; page < 50; ++page) {
            if (QQuickItem* found = card(mac)) {
                return found;
            }
            const qreal before = flickable->property("contentY").toReal();
            const qreal lowest
                = std::max<qreal>(0, flickable->property("contentHeight").toReal() - flickable->height());
            flickable->setProperty("contentY", std::min(lowest, before + flickable->height() * 0.8));
            settle();
            if (flickable->property("contentY").toReal() <= before) {
                break;
            }
        }
        return card(mac);
    }
    int stage() const
    {
        QQuickItem* list = find(QStringLiteral("zoomableList"));
        return list ? list->property("currentStageIndex").toInt() : -1;
    }
    void ctrlWheel(int angle)
    {
        const QPointF at(640, 400);
        QWheelEvent wheel(at, m_window->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::ControlModifier,
            Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_window.get(), &wheel);
    }
    // Ctrl + wheel in `angle`'s direction, again and again as a user would, until the list shows
    // `stage`: a wheel within the zoom's cooldown is lost, the first one after it takes one step.
    bool zoomTo(int angle, int stage)
    {
        return waitFor([&] {
            if (this->stage() == stage) {
                return true;
            }
            ctrlWheel(angle);
            return false;
        });
    }
    // a screenshot of every stage with the named sensor's card in view; back on the expandable
    // stage at the end
    bool shootEveryStage(const QString& prefix)
    {
        for (int target : {3, 2, 1, 0}) {
            if (!zoomTo(target > stage() ? 120 : -120, target) || !scrollToCard(kSensor)) {
                return false;
            }
            settle();
            if (screenshot(QStringLiteral("walkthrough"), QStringLiteral("%1_stage_%2").arg(prefix).arg(target))
                    .isEmpty()) {
                return false;
            }
        }
        const bool back = zoomTo(120, 1) && zoomTo(120, 2);
        settle();
        return back;
    }
    // the firmware page's percent has left 0
    bool updateProgresses() const
    {
        QQuickItem* percent = find(QStringLiteral("dfuPercent"));
        return percent && !percent->property("text").toString().startsWith(QLatin1Char('0'));
    }
    QString snackText() const
    {
        QQuickItem* text = find(QStringLiteral("snackBarText"));
        return text ? text->property("text").toString() : QString();
    }
    // a combo box of the controls: choose the entry with this text
    bool choose(const QString& comboName, const QString& entry)
    {
        QQuickItem* combo = find(comboName);
        if (combo == nullptr) {
            return false;
        }
        const int index = QMetaObject::invokeMethod(combo, "find", Q_RETURN_ARG(int, m_found), Q_ARG(QString, entry))
            ? m_found
            : -1;
        if (index < 0 || !click(combo)) {
            return false;
        }
        QQuickItem* row = nullptr;
        if (!waitFor([&] {
                row = findWhere([&](QQuickItem* item) {
                    return item->inherits("QQuickItemDelegate") && item->property("text").toString() == entry;
                });
                return row != nullptr;
            })) {
            return false;
        }
        settle(300ms); // the popup opens with an animation
        return click(row) && waitFor([&] { return combo->property("currentIndex").toInt() == index; });
    }

    // a text field as a user fills it: click into it, select what is there, type over it
    bool fill(const QString& fieldName, const QString& text)
    {
        QQuickItem* field = find(fieldName);
        if (field == nullptr) {
            return false;
        }
        scrollIntoView(field);
        if (!click(field)) {
            return false;
        }
        press(Qt::Key_A, Qt::ControlModifier);
        type(text);
        return field->property("text").toString() == text;
    }
    // The file dialog of the application (the Qt Quick one, in the window's overlay): goes to the
    // file's folder, selects it and accepts, as a user double-clicking the file would.
    bool pickInFileDialog(const QString& path, const QString& shot = QStringLiteral("06_dfu_file_dialog"))
    {
        // the dialog is a popup: its item is in the overlay, the dialog object is the item's parent
        if (!waitFor([&] {
                QQuickItem* item = findWhere([](QQuickItem* candidate) {
                    return candidate->parent() != nullptr && candidate->parent()->inherits("QQuickFileDialogImpl");
                });
                m_dialog = item ? item->parent() : nullptr;
                return m_dialog != nullptr;
            })) {
            return false;
        }
        settle(500ms);
        const QFileInfo file(path);
        m_dialog->setProperty("currentFolder", QUrl::fromLocalFile(file.absolutePath()));
        settle(300ms);
        m_dialog->setProperty("selectedFile", QUrl::fromLocalFile(file.absoluteFilePath()));
        settle(300ms);
        shoot(shot);
        return QMetaObject::invokeMethod(m_dialog, "accept");
    }

    void shoot(const QString& name, std::chrono::milliseconds settleLimit = std::chrono::seconds(5))
    {
        ASSERT_FALSE(screenshot(QStringLiteral("walkthrough"), name, settleLimit).isEmpty()) << name.toStdString();
    }

private:
    QLibrary m_library;
    std::unique_ptr<QQuickWindow> m_window;
    int m_found = -1;
    QObject* m_dialog = nullptr;
};

class Walkthrough : public ::testing::Test {
public:
    // the device's card expanded and its settings button pressed (the list may make a card anew as
    // it scrolls or updates, so the card is looked up again after every wait)
    void openSettingsOf(const QString& mac)
    {
        QQuickItem* card = nullptr;
        ASSERT_TRUE(app->waitFor([&] { return (card = app->scrollToCard(mac)) != nullptr; }, 10s)) << mac.toStdString();
        app->scrollIntoView(card);
        const auto inView = [&] {
            QQuickItem* found = nullptr;
            app->waitFor([&] { return (found = app->card(mac)) != nullptr; });
            return found;
        };
        ASSERT_NE(card = inView(), nullptr) << mac.toStdString();
        if (!card->property("expanded").toBool()) {
            ASSERT_TRUE(app->click(app->find(QStringLiteral("expandToggleFooter"), card)));
            ASSERT_TRUE(app->waitFor([&] {
                QQuickItem* shown = app->card(mac);
                return shown && shown->property("expanded").toBool();
            }));
            app->settle(500ms);
            ASSERT_NE(card = inView(), nullptr) << mac.toStdString();
        }
        QQuickItem* button = app->find(QStringLiteral("deviceSettingsButton"), card);
        ASSERT_NE(button, nullptr) << "settings button of " << mac.toStdString();
        app->scrollIntoView(button);
        ASSERT_NE(card = inView(), nullptr) << mac.toStdString();
        button = app->find(QStringLiteral("deviceSettingsButton"), card);
        ASSERT_NE(button, nullptr) << "settings button of " << mac.toStdString();
        ASSERT_TRUE(app->click(button));
    }

    // What goes wrong, as a technician meets it, in the language of the moment (`shots` names the
    // screenshots): a sensor that refuses its new interval, the bound-sensor dialog cancelled, a
    // gateway that stops answering in the middle of a save. Starts and ends on the home page.
    void unhappyPaths(const QString& shots)
    {
        // the locked sensor: the write is refused with its reason, nothing is confirmed, and reading
        // again shows the interval the sensor kept
        ASSERT_NO_FATAL_FAILURE(openSettingsOf(kLockedSensor));
        ASSERT_TRUE(app->waitFor([&] { return app->find(QStringLiteral("intervalField")) != nullptr; }, 20s))
            << "the locked sensor's settings";
        const QString held = app->find(QStringLiteral("intervalField"))->property("text").toString();
        ASSERT_TRUE(app->fill(QStringLiteral("intervalField"), QStringLiteral("30")));
        ASSERT_TRUE(app->click(QStringLiteral("applyIntervalButton")));
        ASSERT_TRUE(app->waitFor([&] { return app->find(QStringLiteral("sensorSettingsError")) != nullptr; }, 20s))
            << "the refusal";
        app->settle(300ms);
        app->shoot(shots + QStringLiteral("_interval_refused"));
        EXPECT_FALSE(app->snackText().contains(QStringLiteral("30"))) << "nothing confirmed: " << app->snackText().toStdString();
        ASSERT_TRUE(app->click(QStringLiteral("retryButton")));
        ASSERT_TRUE(app->waitFor(
            [&] {
                QQuickItem* field = app->find(QStringLiteral("intervalField"));
                return field && field->property("text").toString() == held;
            },
            20s))
            << "the interval the sensor kept";
        ASSERT_TRUE(app->click(QStringLiteral("backButton")));
        ASSERT_TRUE(app->waitForPage(QStringLiteral("homePage")));

        // the stalling gateway: a sensor chosen in the dialog and the dialog cancelled, then chosen
        // again and saved: the save stops part way and the form shows what the gateway holds
        ASSERT_NO_FATAL_FAILURE(openSettingsOf(kStallingGateway));
        ASSERT_TRUE(app->waitFor([&] { return app->find(QStringLiteral("hostSettingsForm")) != nullptr; }, 20s))
            << "the stalling gateway's settings page";
        QQuickItem* form = app->find(QStringLiteral("hostSettingsForm"));
        const QStringList bound = form->property("displayedDevices").toStringList();
        for (const bool keep : {false, true}) {
            ASSERT_TRUE(app->click(QStringLiteral("manageDevicesButton")));
            ASSERT_TRUE(app->waitFor([&] { return app->find(QStringLiteral("deviceSelectionWidget")) != nullptr; }));
            app->settle(500ms);
            QQuickItem* available = app->find(QStringLiteral("availableDevicesList"));
            ASSERT_NE(available, nullptr);
            QQuickItem* tile = app->findWhere(
                [](QQuickItem* item) { return item->objectName().startsWith(QLatin1String("deviceTile_")); },
                available);
            ASSERT_NE(tile, nullptr) << "an available sensor to bind";
            ASSERT_TRUE(app->click(tile)) << "a click binds it";
            ASSERT_TRUE(app->waitFor(
                [&] { return form->property("currentDevices").toStringList().size() == bound.size() + 1; }));
            app->settle(300ms);
            if (!keep) {
                app->shoot(shots + QStringLiteral("_selection_before_cancel"));
                ASSERT_TRUE(app->click(QStringLiteral("selectionCancelButton")));
                ASSERT_TRUE(
                    app->waitFor([&] { return app->find(QStringLiteral("deviceSelectionWidget")) == nullptr; }));
                EXPECT_EQ(form->property("displayedDevices").toStringList(), bound) << "Cancel puts the list back";
                app->settle(300ms);
                app->shoot(shots + QStringLiteral("_selection_cancelled"));
            } else {
                ASSERT_TRUE(app->click(QStringLiteral("selectionSaveButton")));
                ASSERT_TRUE(
                    app->waitFor([&] { return app->find(QStringLiteral("deviceSelectionWidget")) == nullptr; }));
            }
        }
        app->settle(300ms);
        ASSERT_TRUE(app->click(QStringLiteral("saveButton")));
        ASSERT_TRUE(app->waitFor([&] { return app->find(QStringLiteral("hostSettingsProgress")) != nullptr; }, 5s));
        app->shoot(shots + QStringLiteral("_gateway_saving"));
        ASSERT_TRUE(app->waitFor([&] { return app->find(QStringLiteral("incompleteSaveReport")) != nullptr; }, 40s))
            << "the save stops part way and the gateway is read again";
        app->settle(500ms);
        app->shoot(shots + QStringLiteral("_gateway_save_stopped"));
        ASSERT_TRUE(app->click(QStringLiteral("backButton")));
        ASSERT_TRUE(app->waitForPage(QStringLiteral("homePage")));
    }

    // The relay's update started with `firmware` and left while it runs: the back arrow asks
    // whether to stop, "Keep updating" stays, "Stop and leave" stops it and leaves the page; the
    // relay then waits for a new update. Starts and ends on the home page.
    void leaveARunningUpdate(const QString& firmware, const QString& shots)
    {
        ASSERT_NO_FATAL_FAILURE(openSettingsOf(kOtaDevice));
        ASSERT_TRUE(app->waitFor([&] { return app->find(QStringLiteral("updateButton")) != nullptr; }, 20s))
            << "the relay's settings page offers the update";
        ASSERT_TRUE(app->click(QStringLiteral("updateButton")));
        ASSERT_TRUE(app->waitForPage(QStringLiteral("dfuPage")));
        ASSERT_TRUE(app->click(QStringLiteral("selectFileButton")));
        ASSERT_TRUE(app->pickInFileDialog(firmware, shots + QStringLiteral("_file_dialog"))) << "the file dialog";
        ASSERT_TRUE(app->waitFor([&] { return app->findText(QFileInfo(firmware).fileName()) != nullptr; }))
            << "the chosen file is shown";
        ASSERT_TRUE(app->waitFor([&] {
            QQuickItem* start = app->find(QStringLiteral("startDfuButton"));
            return start && start->isEnabled();
        }));
        ASSERT_TRUE(app->tap(app->find(QStringLiteral("startDfuButton"))));
        ASSERT_TRUE(app->waitFor([&] { return app->updateProgresses(); }, 30s)) << "the update runs";
        for (const bool stop : {false, true}) {
            ASSERT_TRUE(app->tap(app->find(QStringLiteral("backButton"), app->topPage())));
            ASSERT_TRUE(app->waitFor([&] { return app->find(QStringLiteral("stopAndLeaveButton")) != nullptr; }))
                << "the page asks before leaving a running update";
            app->shoot(shots + QStringLiteral("_asked"), 50ms);
            ASSERT_TRUE(app->tap(app->find(stop ? QStringLiteral("stopAndLeaveButton") : QStringLiteral("keepUpdatingButton"))));
            if (!stop) {
                ASSERT_TRUE(app->waitFor([&] { return app->find(QStringLiteral("stopAndLeaveButton")) == nullptr; }));
                EXPECT_TRUE(app->onPage(QStringLiteral("dfuPage"))) << "Keep updating stays";
            }
        }
        ASSERT_TRUE(app->waitFor([&] { return !app->onPage(QStringLiteral("dfuPage")) && app->topPage() != nullptr; }))
            << "Stop and leave leaves the page";
        app->shoot(shots + QStringLiteral("_stopped"));
        if (!app->onPage(QStringLiteral("homePage"))) {
            ASSERT_TRUE(app->click(app->find(QStringLiteral("backButton"), app->topPage())));
        }
        ASSERT_TRUE(app->waitForPage(QStringLiteral("homePage")));
    }

protected:
    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("KORVANE_DATA_DIR")) << "the walkthrough needs its own data folder";
        app = std::make_unique<RunningApplication>();
        QString error;
        ASSERT_TRUE(app->start(&error)) << error.toStdString();
    }
    void TearDown() override { app.reset(); }

    std::unique_ptr<RunningApplication> app;
};

} // namespace

TEST_F(Walkthrough, FirstStart)
{
    // the six intro pages, in Russian
    ASSERT_TRUE(app->waitFor([&] { return app->find(QStringLiteral("IntroScreen")) != nullptr; }, 10s))
        << "the first start opens the intro";
    const QStringList introPages{QStringLiteral("language"), QStringLiteral("welcome"), QStringLiteral("permissions"),
        QStringLiteral("location"), QStringLiteral("bluetooth"), QStringLiteral("complete")};
    QQuickItem* intro = app->find(QStringLiteral("IntroScreen"));
    for (int page = 0; page < introPages.size(); ++page) {
        ASSERT_TRUE(app->waitFor([&] { return intro->property("currentIndex").toInt() == page; }));
        app->settle(600ms); // the page slides in
        app->shoot(QStringLiteral("01_intro_%1_%2").arg(page).arg(introPages[page]));
        if (page == 0) {
            EXPECT_NE(app->findText(QStringLiteral("Русский")), nullptr);
        }
        if (page < 5) {
            ASSERT_TRUE(app->waitFor(
                [&] {
                    return app->click(QStringLiteral("introNextButton"))
                        && intro->property("currentIndex").toInt() == page + 1;
                },
                5s))
                << "Next on intro page " << page << " (snack: " << app->snackText().toStdString() << ")";
        }
    }
    ASSERT_TRUE(app->click(QStringLiteral("getStartedButton")));

    // the home page with the demo devices' cards, opened on the third stage
    ASSERT_TRUE(app->waitForPage(QStringLiteral("homePage")));
    ASSERT_TRUE(app->waitFor([&] { return app->card(kSensor) && app->card(kGateway) && app->card(kOtaDevice); }, 15s))
        << "the demo devices appear";
    app->settle(1s);
    EXPECT_EQ(app->stage(), 2);
    app->shoot(QStringLiteral("02_home"));
    // a real window's renderer draws the frost: the cards show the page's background blurred
    if (app->driven()->rendererInterface()->graphicsApi() != QSGRendererInterface::Software) {
        QQuickItem* frost = app->find(QStringLiteral("glassCardFrost"), app->card(kSensor));
        ASSERT_NE(frost, nullptr);
        EXPECT_TRUE(app->waitFor([&] { return frost->property("shown").toBool(); })) << "the card's frost";
    }

    // zoom: Ctrl + wheel through the four stages
    for (int stage : {1, 0}) {
        ASSERT_TRUE(app->zoomTo(-120, stage)) << "to stage " << stage;
        app->settle(); // the page animation
        app->shoot(QStringLiteral("03_stage_%1").arg(stage));
    }
    for (int stage : {1, 2, 3}) {
        ASSERT_TRUE(app->zoomTo(120, stage)) << "to stage " << stage;
        app->settle();
        if (stage == 3) {
            app->shoot(QStringLiteral("03_stage_3"));
        }
    }
    ASSERT_TRUE(app->zoomTo(-120, 2));
    app->settle();

    // the search (its button: the window of the virtual display may not hold the keyboard focus
    // that window shortcuts ask for; the offscreen view test presses Ctrl+F), a piece of the
    // sensors' addresses without colons, the count in the title bar
    ASSERT_TRUE(app->click(QStringLiteral("searchButton")));
    ASSERT_TRUE(app->waitFor([&] { return app->find(QStringLiteral("searchField")) != nullptr; }));
    app->type(QStringLiteral("3a2c1000"));
    ASSERT_TRUE(app->waitFor([&] {
        QQuickItem* count = app->find(QStringLiteral("filterCount"));
        return count && count->property("text").toString().startsWith(QLatin1String("2 "));
    })) << "two climate sensors match";
    app->settle(500ms);
    app->shoot(QStringLiteral("03_search"));

    // the sensor's card opened: the charts of its last minutes, then its raw packets
    QQuickItem* sensorCard = nullptr;
    ASSERT_TRUE(app->waitFor([&] { return (sensorCard = app->scrollToCard(kSensor)) != nullptr; }));
    ASSERT_TRUE(app->click(app->find(QStringLiteral("expandToggleFooter"), sensorCard)));
    ASSERT_TRUE(app->waitFor(
        [&] {
            QQuickItem* chart = app->find(QStringLiteral("historyChart_rssi"), sensorCard);
            return chart && chart->property("pointCount").toInt() >= 5;
        },
        30s))
        << "the signal chart fills";
    app->scrollIntoView(app->find(QStringLiteral("historyPanel"), sensorCard));
    app->settle(500ms);
    app->shoot(QStringLiteral("03_card_chart"));
    QQuickItem* rawToggle = app->find(QStringLiteral("rawToggle"), sensorCard);
    ASSERT_NE(rawToggle, nullptr);
    app->scrollIntoView(rawToggle);
    ASSERT_TRUE(app->click(rawToggle));
    ASSERT_TRUE(app->waitFor([&] { return app->find(QStringLiteral("rawRow"), sensorCard) != nullptr; }));
    app->scrollIntoView(app->find(QStringLiteral("rawPanel"), sensorCard));
    app->settle(500ms);
    app->shoot(QStringLiteral("03_card_raw"));
    // the two sensors exported as CSV through the save dialog
    QTemporaryDir exports;
    const QString inventory = exports.filePath(QStringLiteral("inventory.csv"));
    ASSERT_TRUE(app->click(QStringLiteral("exportButton")));
    ASSERT_TRUE(app->waitFor([&] { return app->find(QStringLiteral("exportCsvItem")) != nullptr; }));
    app->settle(300ms); // the menu opens
    ASSERT_TRUE(app->click(QStringLiteral("exportCsvItem")));
    ASSERT_TRUE(app->pickInFileDialog(inventory, QStringLiteral("03_export_dialog"))) << "the save dialog";
    ASSERT_TRUE(app->waitFor([&] { return app->snackText().contains(inventory); }, 10s))
        << app->snackText().toStdString();
    {
        QFile written(inventory);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll().count('\n'), 3) << "the header and the two sensors shown";
    }
    ASSERT_TRUE(app->click(QStringLiteral("searchButton")));
    ASSERT_TRUE(app->waitFor([&] { return app->find(QStringLiteral("searchField")) == nullptr; }))
        << "the button closes the search";

    // a sensor: its card opened, its settings page; a new interval and a name
    ASSERT_NO_FATAL_FAILURE(openSettingsOf(kSensor));
    ASSERT_TRUE(app->waitForPage(QStringLiteral("connectPage")));
    ASSERT_TRUE(app->waitFor([&] { return app->find(QStringLiteral("intervalField")) != nullptr; }, 20s))
        << "the sensor's settings page with its interval";
    app->shoot(QStringLiteral("04_sensor_settings"));
    ASSERT_TRUE(app->fill(QStringLiteral("intervalField"), QStringLiteral("30")));
    ASSERT_TRUE(app->click(QStringLiteral("applyIntervalButton")));
    ASSERT_TRUE(app->waitFor([&] { return !app->snackText().isEmpty(); }, 10s)) << "the interval write reports back";
    app->shoot(QStringLiteral("04_sensor_interval_applied"));
    ASSERT_TRUE(app->waitFor(
        [&] {
            QQuickItem* field = app->find(QStringLiteral("intervalField"));
            return field && field->property("text").toString() == QLatin1String("30");
        },
        10s))
        << "the page reads the new interval back";
    ASSERT_TRUE(app->fill(QStringLiteral("nameField"), kSensorName));
    ASSERT_TRUE(app->click(QStringLiteral("saveNameButton")));
    ASSERT_TRUE(app->waitFor(
        [&] {
            QQuickItem* header = app->find(QStringLiteral("headerLocalName"));
            return header && header->property("text").toString().contains(kSensorName);
        },
        10s))
        << "the page shows the saved name";
    app->shoot(QStringLiteral("04_sensor_named"));
    ASSERT_TRUE(app->click(QStringLiteral("backButton")));

    // back on the list, the card carries the name
    ASSERT_TRUE(app->waitForPage(QStringLiteral("homePage")));
    ASSERT_TRUE(app->waitFor([&] {
        return app->card(kSensor) && app->card(kSensor)->property("localName").toString() == kSensorName;
    })) << "the card shows the new name";
    app->settle(500ms);
    app->shoot(QStringLiteral("05_home_with_name"));
    ASSERT_TRUE(app->shootEveryStage(QStringLiteral("05_named"))) << "every stage with the long name, in Russian";

    // the gateway: another mode and baud rate, two sensors bound, saved
    ASSERT_NO_FATAL_FAILURE(openSettingsOf(kGateway));
    ASSERT_TRUE(app->waitFor([&] { return app->find(QStringLiteral("hostSettingsForm")) != nullptr; }, 20s))
        << "the gateway's settings page";
    app->settle(500ms);
    app->shoot(QStringLiteral("06_gateway_settings"));
    QQuickItem* mode = app->find(QStringLiteral("modeComboBox"));
    ASSERT_NE(mode, nullptr);
    const QString otherMode = mode->property("currentText").toString() == QLatin1String("ModBus")
        ? QStringLiteral("LLC")
        : QStringLiteral("ModBus");
    ASSERT_TRUE(app->choose(QStringLiteral("modeComboBox"), otherMode));
    QQuickItem* baud = app->find(QStringLiteral("baudRateComboBox"));
    ASSERT_NE(baud, nullptr);
    const QString otherRate = baud->property("currentText").toString() == QLatin1String("9600")
        ? QStringLiteral("19200")
        : QStringLiteral("9600");
    ASSERT_TRUE(app->choose(QStringLiteral("baudRateComboBox"), otherRate));
    ASSERT_TRUE(app->click(QStringLiteral("manageDevicesButton")));
    ASSERT_TRUE(app->waitFor([&] { return app->find(QStringLiteral("deviceSelectionWidget")) != nullptr; }));
    app->settle(500ms);
    for (int bound = 0; bound < 2; ++bound) {
        QQuickItem* available = app->find(QStringLiteral("availableDevicesList"));
        ASSERT_NE(available, nullptr);
        QQuickItem* tile = app->findWhere(
            [](QQuickItem* item) { return item->objectName().startsWith(QLatin1String("deviceTile_")); }, available);
        ASSERT_NE(tile, nullptr) << "an available sensor to bind";
        QQuickItem* connected = app->find(QStringLiteral("connectedDevicesList"));
        ASSERT_NE(connected, nullptr);
        app->drag(tile, connected->mapToScene(QPointF(connected->width() / 2, connected->height() / 2)));
        app->settle(300ms);
    }
    app->shoot(QStringLiteral("06_gateway_selection"));
    ASSERT_TRUE(app->click(QStringLiteral("selectionSaveButton")));
    ASSERT_TRUE(app->waitFor([&] { return app->find(QStringLiteral("deviceSelectionWidget")) == nullptr; }));
    app->settle(300ms);
    ASSERT_TRUE(app->click(QStringLiteral("saveButton")));
    ASSERT_TRUE(app->waitFor([&] { return !app->snackText().isEmpty(); }, 20s)) << "the gateway save reports back";
    EXPECT_TRUE(app->snackText().contains(QStringLiteral("успешно"))) << app->snackText().toStdString();
    app->shoot(QStringLiteral("06_gateway_saved"));
    ASSERT_TRUE(app->click(QStringLiteral("backButton")));
    ASSERT_TRUE(app->waitForPage(QStringLiteral("homePage")));

    // what goes wrong, in Russian
    ASSERT_NO_FATAL_FAILURE(unhappyPaths(QStringLiteral("06_unhappy_ru")));

    // a firmware update: the relay with the OTA loader, a ".gbl" file, to completion
    // the sample image the application comes with for the relay
    const QString firmware = QStringLiteral(KORVANE_SOURCE_DIR "/assets/firmware_samples/relay-2.1.gbl");
    ASSERT_TRUE(QFileInfo::exists(firmware)) << firmware.toStdString();
    // an update left while it runs: the page asks first, and "Stop and leave" stops it
    ASSERT_NO_FATAL_FAILURE(leaveARunningUpdate(firmware, QStringLiteral("07_dfu_leave_ru")));
    ASSERT_NO_FATAL_FAILURE(openSettingsOf(kOtaDevice));
    ASSERT_TRUE(app->waitFor([&] { return app->find(QStringLiteral("updateButton")) != nullptr; }, 20s))
        << "the relay's settings page offers the update";
    ASSERT_TRUE(app->click(QStringLiteral("updateButton")));
    ASSERT_TRUE(app->waitForPage(QStringLiteral("dfuPage")));
    app->shoot(QStringLiteral("07_dfu_page"));
    ASSERT_TRUE(app->click(QStringLiteral("selectFileButton")));
    ASSERT_TRUE(app->pickInFileDialog(firmware)) << "the file dialog";
    ASSERT_TRUE(app->waitFor([&] { return app->findText(QStringLiteral("relay-2.1.gbl")) != nullptr; }))
        << "the chosen file is shown";
    app->shoot(QStringLiteral("07_dfu_file_chosen"));
    // the progress bar moves until the update ends: neither the click nor the picture waits for
    // the window to settle
    ASSERT_TRUE(app->tap(app->find(QStringLiteral("startDfuButton"))));
    ASSERT_TRUE(app->waitFor([&] { return app->updateProgresses(); }, 30s)) << "the update progresses";
    app->shoot(QStringLiteral("07_dfu_progress"), 50ms);
    ASSERT_TRUE(app->waitForPage(QStringLiteral("homePage"), 60s)) << "after the update, the home page";
    ASSERT_FALSE(app->snackText().isEmpty()) << "the completion message";
    app->shoot(QStringLiteral("07_dfu_done"));

    // settings: English and the dark theme
    ASSERT_TRUE(app->click(QStringLiteral("appSettingsButton")));
    ASSERT_TRUE(app->waitForPage(QStringLiteral("AppSettingsPage")));
    app->shoot(QStringLiteral("08_settings"));
    ASSERT_TRUE(app->click(QStringLiteral("englishRow")));
    ASSERT_TRUE(app->click(QStringLiteral("darkRow")));
    ASSERT_TRUE(app->waitFor([&] { return app->findText(QStringLiteral("Dark")) != nullptr; }));
    app->settle(500ms); // the theme fades over
    app->shoot(QStringLiteral("08_settings_english_dark"));
    ASSERT_TRUE(app->click(QStringLiteral("backButton")));
    ASSERT_TRUE(app->waitForPage(QStringLiteral("homePage")));
}

TEST_F(Walkthrough, Restart)
{
    // the home page at once, in English and dark, with the saved name
    ASSERT_TRUE(app->waitForPage(QStringLiteral("homePage"))) << "a restart opens the home page directly";
    EXPECT_EQ(app->find(QStringLiteral("IntroScreen")), nullptr);
    ASSERT_TRUE(app->waitFor(
        [&] { return app->card(kSensor) && app->card(kSensor)->property("localName").toString() == kSensorName; }, 15s))
        << "the card shows the saved name";
    EXPECT_NE(app->findText(QStringLiteral("Local Name")), nullptr) << "English texts";
    app->settle(1s);
    const QString picture = app->screenshot(QStringLiteral("walkthrough"), QStringLiteral("09_restart_home"));
    ASSERT_FALSE(picture.isEmpty());
    const QColor background = QImage(picture).pixelColor(6, 400);
    EXPECT_LT(background.lightness(), 80) << "dark theme: " << background.name().toStdString();
    EXPECT_TRUE(app->shootEveryStage(QStringLiteral("09_named"))) << "every stage with the long name, in English";

    // a running update left, in English
    ASSERT_NO_FATAL_FAILURE(leaveARunningUpdate(
        QStringLiteral(KORVANE_SOURCE_DIR "/assets/firmware_samples/relay-2.1.gbl"), QStringLiteral("10_dfu_leave_en")));

    // what goes wrong, in English
    ASSERT_NO_FATAL_FAILURE(unhappyPaths(QStringLiteral("10_unhappy_en")));
}

// As the runner: a widget application (the file dialog and message boxes need it) on the
// platform of the environment (xcb under Xvfb in the checks).
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvane"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
