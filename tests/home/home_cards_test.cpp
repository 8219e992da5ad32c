#include "app/pages/home/device_list_model.h"
#include "app/pages/home/zoom_controller.h"
#include "tests/home/home_views_fixture.h"
#include "tests/support/quick/quick_harness.h"
#include "tests/support/spin.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace korvane {
namespace {

    using namespace std::chrono_literals;
    using test::QuickHarness;

    // The cards of the home page's stages: what they hold stays inside them, the wrapping grids'
    // widths and rows, taps on the expandable card's head.
    class HomeCards : public test::HomeViewsFixture {
    protected:
        QQuickItem* stageItem(int index) { return harness->find(QStringLiteral("zoomStage") + QString::number(index)); }

        // the cards of one stage that the window shows
        QList<QQuickItem*> cardsOn(int index)
        {
            QList<QQuickItem*> shown;
            const QRectF window(QPointF(0, 0), QSizeF(harness->window().size()));
            for (QQuickItem* card : itemsNamed(QStringLiteral("deviceCard"), stageItem(index))) {
                const QRectF rect = sceneRect(card);
                if (card->isVisible() && rect.intersects(window)) {
                    shown << card;
                }
            }
            std::sort(shown.begin(), shown.end(), [&](QQuickItem* a, QQuickItem* b) {
                const QRectF ra = sceneRect(a);
                const QRectF rb = sceneRect(b);
                return std::pair(ra.top(), ra.left()) < std::pair(rb.top(), rb.left());
            });
            return shown;
        }

        static QRectF sceneRect(const QQuickItem* item)
        {
            return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        }

        // every shown item of the card's content whose shown part (what clipping items leave of
        // it) leaves the card, and every unwrapped, uncut text wider than its own item, one line
        // each ("objectName/class at x,y wxh"); empty when everything fits
        static std::string overflowOf(QQuickItem* card)
        {
            QStringList out;
            const QRectF bounds = sceneRect(card).adjusted(-0.5, -0.5, 0.5, 0.5);
            std::function<void(QQuickItem*, QRectF)> visit = [&](QQuickItem* item, QRectF shown) {
                if (!item->isVisible() || item->opacity() == 0) {
                    return;
                }
                const QRectF rect = sceneRect(item);
                const QRectF part = rect.intersected(shown);
                const QString name = QStringLiteral("%1/%2 at %3,%4 %5x%6")
                                         .arg(item->objectName(), QString::fromLatin1(item->metaObject()->className()))
                                         .arg(rect.x())
                                         .arg(rect.y())
                                         .arg(rect.width())
                                         .arg(rect.height());
                if (!part.isEmpty() && !bounds.contains(part)) {
                    out << name;
                }
                if (item->inherits("QQuickText") && item->property("elide").toInt() == 0
                    && item->property("wrapMode").toInt() == 0
                    && item->property("contentWidth").toReal() > item->width() + 0.5) {
                    out << QStringLiteral("text wider than its item: ") + name;
                }
                for (QQuickItem* child : item->childItems()) {
                    visit(child, item->clip() ? part : shown);
                }
            };
            visit(card->property("contentItem").value<QQuickItem*>(), QRectF(-1e6, -1e6, 2e6, 2e6));
            return out.join(QLatin1Char('\n')).toStdString();
        }

        bool goToStage(int target)
        {
            while (stage() != target) {
                const int from = stage();
                afterCooldown();
                target > from ? zoom()->requestForward() : zoom()->requestBackward();
                if (!harness->waitFor([&] {
                        return stage() != from && zoomable()->property("pagePosition").toDouble() == stage();
                    })) {
                    return false;
                }
            }
            harness->settle();
            return true;
        }

        // saves a local name for every listed device through the device user data store and
        // waits until every card has it
        bool nameEveryDevice(const QString& name)
        {
            QObject* names = harness->find(QStringLiteral("devicesList"))->property("userDataBloc").value<QObject*>();
            if (!names) {
                return false;
            }
            for (int row = 0; row < model()->rowCount(); ++row) {
                const QString key = model()->data(model()->index(row), DeviceListModel::KeyRole).toString();
                QMetaObject::invokeMethod(names, "update", Q_ARG(QString, key), Q_ARG(QVariant, name));
            }
            return harness->waitFor([&] {
                for (int row = 0; row < model()->rowCount(); ++row) {
                    if (model()->data(model()->index(row), DeviceListModel::LocalNameRole).toString() != name) {
                        return false;
                    }
                }
                return true;
            });
        }

        // a list of `count` sensors fed straight to the model, with MACs and both readings
        QList<Device> sensors(int count)
        {
            QList<Device> devices;
            for (int i = 0; i < count; ++i) {
                SensorData readings;
                readings.mac = QStringLiteral("D4:3A:2C:10:00:%1").arg(i, 2, 10, QLatin1Char('0'));
                readings.temp = -12.5 + i;
                readings.rssi = -100 + i;
                devices << TelemetryDevice(
                    DeviceKey{*readings.mac}, Metrics{readings, QStringLiteral("Sensor"), clock->nowMicros()});
            }
            return devices;
        }
    };

    // In both languages and both themes, a long local name on every device: on every stage each
    // shown card holds all of its content (the expandable cards opened and closed), and the
    // compact and the big cards have their own corners.
    TEST_F(HomeCards, EveryStageKeepsTheContentInsideItsCards)
    {
        const struct {
            QString theme;
            QString language;
            QString name;
        } looks[] = {
            {QStringLiteral("light"), QStringLiteral("en"),
                QStringLiteral("Boiler room, north wall above the feed water pump number two")},
            {QStringLiteral("dark"), QStringLiteral("en"),
                QStringLiteral("Boiler room, north wall above the feed water pump number two")},
            {QStringLiteral("light"), QStringLiteral("ru"),
                QStringLiteral("Котельная, северная стена над питательным насосом номер два")},
            {QStringLiteral("dark"), QStringLiteral("ru"),
                QStringLiteral("Котельная, северная стена над питательным насосом номер два")},
        };
        for (const auto& look : looks) {
            SCOPED_TRACE((look.theme + QLatin1Char(' ') + look.language).toStdString());
            makeHarness(look.theme, look.language);
            ASSERT_NE(loadHome(), nullptr) << harness->errors().toStdString();
            ASSERT_TRUE(waitForCards(4));
            ASSERT_TRUE(waitForEveryDemoDevice());
            ASSERT_TRUE(nameEveryDevice(look.name));
            // one card of the expandable stage opened
            model()->setExpanded(model()->data(model()->index(0), DeviceListModel::KeyRole).toString(), true);
            for (int target : {2, 3, 1, 0}) {
                SCOPED_TRACE(target);
                ASSERT_TRUE(goToStage(target));
                const QList<QQuickItem*> cards = cardsOn(target);
                ASSERT_GE(cards.size(), 1);
                for (QQuickItem* card : cards) {
                    EXPECT_EQ(overflowOf(card), "") << card->property("deviceKey").toString().toStdString();
                    EXPECT_EQ(card->property("radius").toReal(), target < 2 ? 8 : 24);
                }
                harness->screenshot(QStringLiteral("home"),
                    QStringLiteral("cards_stage%1_%2_%3").arg(target).arg(look.theme, look.language));
            }
        }
    }

    // The wrapping grids at a few window widths, with a last row that is not full: the cards of a
    // stage share one width within the stage's range, fill the rows (up to the maximum width),
    // sit 10 apart in rows 10 apart, and every row, the last one too, is centred.
    TEST_F(HomeCards, WrappingStagesFillTheirRowsAndCentreEveryRow)
    {
        const struct {
            int stage;
            qreal minWidth;
            qreal maxWidth;
        } grids[] = {{0, 100, 140}, {1, 140, 180}};
        bool narrower = false;
        for (int windowWidth : {360, 700, 1000, 1280}) {
            makeHarness(QStringLiteral("light"), QStringLiteral("en"), QSize(windowWidth, 1000));
            ASSERT_NE(harness->load(QuickHarness::appQml("Pages/DevicesList.qml"),
                          {{QStringLiteral("scanBloc"), QVariant::fromValue<QObject*>(nullptr)}}),
                nullptr)
                << harness->errors().toStdString();
            model()->applyDevices(sensors(11));
            ASSERT_TRUE(harness->waitFor([&] { return harness->find(QStringLiteral("deviceCard")) != nullptr; }));
            for (const auto& grid : grids) {
                SCOPED_TRACE(QStringLiteral("window %1, stage %2").arg(windowWidth).arg(grid.stage).toStdString());
                ASSERT_TRUE(goToStage(grid.stage));
                const QList<QQuickItem*> cards = cardsOn(grid.stage);
                ASSERT_EQ(cards.size(), 11);
                const QRectF area = sceneRect(stageItem(grid.stage));
                std::map<qreal, QList<QRectF>> rows;
                for (QQuickItem* card : cards) {
                    const QRectF rect = sceneRect(card);
                    rows[std::round(rect.top())] << rect;
                    EXPECT_NEAR(rect.width(), sceneRect(cards.first()).width(), 0.01) << "one width per stage";
                    EXPECT_GE(rect.width(), grid.minWidth - 0.01);
                    EXPECT_LE(rect.width(), grid.maxWidth + 0.01);
                }
                ASSERT_GE(rows.size(), 2u) << "a grid with a last row";
                const qsizetype full = rows.begin()->second.size();
                EXPECT_LT(rows.rbegin()->second.size(), full) << "11 cards leave the last row short";
                qreal previousBottom = -1;
                for (const auto& [top, row] : rows) {
                    for (qsizetype i = 1; i < row.size(); ++i) {
                        EXPECT_NEAR(row[i].left() - row[i - 1].right(), 10, 0.5) << "10 between neighbours";
                    }
                    EXPECT_NEAR(row.first().left() - area.left(), area.right() - row.last().right(), 1)
                        << "row at " << top << " centred";
                    if (previousBottom >= 0) {
                        EXPECT_NEAR(row.first().top() - previousBottom, 10, 0.5) << "10 between rows";
                    }
                    previousBottom = row.first().bottom();
                }
                // narrower than the maximum only where the full rows fill the stage to its 10-wide edges
                const QList<QRectF>& first = rows.begin()->second;
                if (first.first().width() < grid.maxWidth - 0.01) {
                    narrower = true;
                    EXPECT_NEAR(first.first().left() - area.left(), 10, 0.5) << "the row fills the stage";
                }
            }
        }
        EXPECT_TRUE(narrower) << "the cards fill the rows rather than always taking the maximum width";
    }

    // The expandable card opens and closes on a tap on its MAC row or its QR code as on the rest
    // of its head; a long press on them copies or shares and leaves the card as it is. The full
    // card has nothing to open.
    TEST_F(HomeCards, TapsOnTheMacRowAndTheQrCodeToggleTheExpandableCard)
    {
        ASSERT_NE(loadHome(), nullptr) << harness->errors().toStdString();
        ASSERT_TRUE(waitForCards(1));
        QQuickItem* card = firstCard();
        ASSERT_NE(card, nullptr);
        const QString key = card->property("deviceKey").toString();
        QQuickItem* macRow = harness->find(QStringLiteral("macRow"), card);
        QQuickItem* qr = harness->find(QStringLiteral("macQr"), card);
        ASSERT_NE(macRow, nullptr);
        ASSERT_NE(qr, nullptr);

        ASSERT_TRUE(harness->click(macRow));
        EXPECT_TRUE(harness->waitFor([&] { return model()->isExpanded(key); })) << "a tap on the MAC opens";
        ASSERT_TRUE(harness->click(qr));
        EXPECT_TRUE(harness->waitFor([&] { return !model()->isExpanded(key); })) << "a tap on the QR code closes";
        ASSERT_TRUE(harness->click(qr));
        EXPECT_TRUE(harness->waitFor([&] { return model()->isExpanded(key); })) << "and opens again";

        const int sharedBefore = static_cast<int>(share->shared.size());
        ASSERT_TRUE(longPress(qr, [&] { return share->shared.size() > sharedBefore; })) << "a long press shares";
        ASSERT_TRUE(longPress(macRow, [&] {
            return QGuiApplication::clipboard()->text() == card->property("mac").toString();
        })) << "a long press copies";
        test::drainEvents();
        EXPECT_TRUE(model()->isExpanded(key)) << "long presses open or close nothing";

        ASSERT_TRUE(goToStage(3));
        QQuickItem* full = firstCard();
        ASSERT_NE(full, nullptr);
        const QString fullKey = full->property("deviceKey").toString();
        const bool before = model()->isExpanded(fullKey);
        ASSERT_TRUE(harness->click(harness->find(QStringLiteral("macRow"), full)));
        test::drainEvents();
        EXPECT_EQ(model()->isExpanded(fullKey), before) << "the full card has nothing to toggle";
    }

} // namespace
} // namespace korvane
