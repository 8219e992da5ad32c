// What the home page does while nothing happens: the age chips advance on one shared tick, and
// that tick runs only while a view reads it.
#include "app/pages/home/device_card_format_object.h"
#include "tests/home/home_views_fixture.h"
#include "tests/support/spin.h"

#include <gtest/gtest.h>

namespace korvane::test {
namespace {

    TEST(DeviceCardFormatTick, RunsOnlyWhileSomethingListens)
    {
        DeviceCardFormat format(std::make_shared<ManualClock>());
        EXPECT_FALSE(format.ticking()) << "nobody reads the ages yet";

        QObject listener;
        int ticks = 0;
        const auto connection
            = QObject::connect(&format, &DeviceCardFormat::secondTickChanged, &listener, [&] { ++ticks; });
        EXPECT_TRUE(format.ticking());
        ASSERT_TRUE(spinUntil([&] { return ticks >= 1; }));
        EXPECT_EQ(format.secondTick(), ticks);

        QObject::disconnect(connection);
        ASSERT_TRUE(spinUntil([&] { return !format.ticking(); })) << "the timer sleeps once nobody listens";
        const int last = format.secondTick();
        drainEvents();
        EXPECT_EQ(format.secondTick(), last);
    }

    using HomeQuiet = HomeViewsFixture;

    // the chips' own timers are gone: the shared tick still moves every shown age on
    TEST_F(HomeQuiet, AgesAdvanceWithoutNewAdvertisements)
    {
        ASSERT_TRUE(loadHome());
        ASSERT_TRUE(waitForCards());
        QList<QQuickItem*> chips;
        ASSERT_TRUE(harness->waitFor([&] {
            chips = itemsNamed(QStringLiteral("timeSinceChip"), firstCard());
            return !chips.isEmpty();
        }));
        const QPointer<QQuickItem> chip = chips.first();
        EXPECT_TRUE(chip->property("text").toString().endsWith(QLatin1Char('s')));
        // the demo radio stamps its results on the system clock; the ages read the manual one
        clock->advance(std::chrono::minutes(5));
        EXPECT_TRUE(harness->waitFor([&] { return chip && chip->property("text").toString().endsWith(u"min"); }))
            << (chip ? chip->property("text").toString().toStdString() : "chip gone");
    }

} // namespace
} // namespace korvane::test
