/*
 * Draws a page of five buttons once in the light and once in the dark theme, then checks the item
 * properties and the pixels of a screenshot against the theme's palette. Each pass builds its own
 * chain: a store seeded with the mode, a cache over it, notifiers registered in the service
 * locator, then a harness that loads the page. That order matters, because nothing after the
 * seeding picks the theme. The colour helpers turn two colours into one number, a contrast ratio
 * for legibility and a channel distance for pixel matches.
 */
#include "app/common/theme/theme_controller.h"
#include "app/common/theme/theme_notifier.h"
#include "app/di/service_locator.h"
#include "app/l10n/locale_notifier.h"
#include "tests/shell/fake_preferences_store.h"
#include "tests/support/quick/quick_harness.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

using namespace korvane;
using namespace korvane::test;

namespace {

// Every kind of button of the controls style, each with an icon, at whole-pixel places.
const QByteArray buttonsPage = R"(
import QtQuick
import QtQuick.Controls
import Korvane.Common

Page {
    Button { objectName: "raised"; x: 20; y: 20; icon.name: "refresh"; text: "Raised" }
    Button { objectName: "filled"; x: 20; y: 80; highlighted: true; icon.name: "refresh"; text: "Filled" }
    Button { objectName: "text"; x: 20; y: 140; flat: true; icon.name: "refresh"; text: "Text" }
    OutlinedButton { objectName: "outlined"; x: 20; y: 200; icon.name: "refresh"; text: "Outlined" }
    OutlinedButton { objectName: "outlinedOff"; x: 20; y: 260; enabled: false; icon.name: "refresh"; text: "Off" }
}
)";

// Relative luminance as WCAG defines it, from 0 for black to 1 for white. Each channel is made
// linear first, then weighted; the weights add up to 1, with green counting most.
double luminance(const QColor& colour)
{
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// Contrast ratio from 1 (equal luminance) to 21: white on black gives (1 + 0.05) / (0 + 0.05) =
// 21. Ordering by max and min makes the result the same whichever colour comes first.
double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The largest difference in a single channel, 0 to 255, with alpha left out: (10, 20, 30) against
// (12, 50, 30) gives 30. A limit on it therefore bounds every channel at once.
int distance(const QColor& a, const QColor& b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// The buttons in the light and the dark theme: the outlined ones draw their outline, the others
// none, and every icon shows against what lies under it, in the colour of the button's text.
TEST(ButtonStyle, OutlinesAndIconsInBothThemes)
{
    // The colours are functions of the palette, not values, so that one table serves both themes.
    struct Kind {
        const char* name;
        // the colour under the icon: the button's own fill, or the page where it has none
        std::function<QColor(const AppColors&)> under;
        // the outline's colour; none for a button without outline
        std::function<std::optional<QColor>(const AppColors&)> outline;
    };
    const auto none = [](const AppColors&) { return std::optional<QColor>(); };
    const Kind kinds[] = {
        {"raised", [](const AppColors& c) { return c.surface; }, none},
        {"filled", [](const AppColors& c) { return c.primary; }, none},
        {"text", [](const AppColors& c) { return c.surface; }, none},
        {"outlined", [](const AppColors& c) { return c.surface; },
            [](const AppColors& c) { return std::optional<QColor>(c.outline); }},
        {"outlinedOff", [](const AppColors& c) { return c.surface; },
            [](const AppColors& c) { return std::optional<QColor>(c.disabled); }},
    };

    for (const char* mode : {"light", "dark"}) {
        SCOPED_TRACE(mode);
        // The locator outlives a pass, so it is reset before anything is registered; a failed
        // ASSERT further down returns early and skips the reset at the end.
        sl().reset();
        auto store = std::make_shared<FakePreferencesStore>();
        store->values.insert(ThemeNotifier::preferenceKey, QString::fromLatin1(mode));
        // Both notifiers share this cache. The locale has no stored value here, which does not
        // matter to the checks, as the button texts are literals.
        auto cache = cacheOver(store);
        sl().registerSingleton<SharedPreferencesWithCache>(cache);
        sl().registerSingleton<LocaleNotifier>(std::make_shared<LocaleNotifier>(cache));
        sl().registerSingleton<ThemeNotifier>(std::make_shared<ThemeNotifier>(cache));
        auto harness = std::make_unique<QuickHarness>();
        // Set before the page is loaded: the screenshot follows the load with no wait in between.
        harness->singleton<ThemeController>("Theme")->setTimings(ThemeTimings{std::chrono::milliseconds(0)});
        ASSERT_NE(harness->loadInline(buttonsPage), nullptr) << harness->errors().toStdString();
        // The expected colours are taken straight from the palette for the mode, not from the
        // controller, so a controller showing the wrong theme fails the comparisons.
        const AppColors colors = QLatin1String(mode) == QLatin1String("dark") ? AppColors::dark() : AppColors::light();
        const QString path
            = harness->screenshot(QStringLiteral("shell"), QStringLiteral("buttons_%1").arg(QLatin1String(mode)));
        ASSERT_FALSE(path.isEmpty());
        const QImage shot(path);

        for (const Kind& kind : kinds) {
            SCOPED_TRACE(kind.name);
            QQuickItem* button = harness->find(QString::fromLatin1(kind.name));
            ASSERT_NE(button, nullptr);
            // These names recur in each button, so the search is limited to the button at hand.
            QQuickItem* frame = harness->find(QStringLiteral("buttonFrame"), button);
            QQuickItem* icon = harness->find(QStringLiteral("buttonIcon"), button);
            ASSERT_NE(frame, nullptr);
            ASSERT_NE(icon, nullptr);

            const QColor iconColour = icon->property("color").value<QColor>();
            EXPECT_EQ(iconColour, button->property("contentColor").value<QColor>()) << "icon and text alike";
            // Equal colours give a ratio of 1, so an icon drawn in the colour of its own ground
            // fails here.
            EXPECT_GE(contrast(iconColour, kind.under(colors)), 2.0)
                << "icon " << iconColour.name().toStdString() << " on " << kind.under(colors).name().toStdString();

            // what is drawn at the middle of the button's left edge: the outline, or the page
            const QColor borderColour = frame->property("border").value<QObject*>()->property("color").value<QColor>();
            const double borderWidth = frame->property("border").value<QObject*>()->property("width").toDouble();
            // Item coordinates serve directly as picture coordinates, which holds while the page
            // starts at the picture's corner and one unit is one pixel. Half the height keeps the
            // sample away from the corners.
            const int x = int(button->x());
            const int y = int(button->y() + button->height() / 2);
            // The line may fall on either of the first two pixel columns, so the closer match
            // counts: for a button at x 20, columns 20 and 21 are tried.
            const int drawn = std::min(distance(shot.pixelColor(x, y), borderColour),
                distance(shot.pixelColor(x + 1, y), borderColour));
            // An empty optional takes the other branch, where a width of 0 is enough and the
            // border's colour is not compared. The limit of 24 leaves room for a line blended with
            // its surroundings: 19 off in one channel still passes, 25 does not.
            if (const std::optional<QColor> outline = kind.outline(colors)) {
                EXPECT_GE(borderWidth, 1.0);
                EXPECT_EQ(borderColour, *outline);
                EXPECT_LE(drawn, 24) << "the outline is drawn: " << shot.pixelColor(x, y).name().toStdString();
            } else {
                EXPECT_EQ(borderWidth, 0.0);
            }
        }
        // a text button shows the page at its edge
        QQuickItem* text = harness->find(QStringLiteral("text"));
        EXPECT_LE(distance(shot.pixelColor(int(text->x()), int(text->y() + text->height() / 2)), colors.surface), 8);
        // The harness goes first, so that the page is gone before the locator lets go of the
        // notifiers registered for it.
        harness.reset();
        sl().reset();
    }
}

} // namespace
