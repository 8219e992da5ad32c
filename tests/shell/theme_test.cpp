/*
 * Checks the theme without any QML: the two palettes, the colour scheme derived from them, the
 * text styles, the pop-up width and the controller that picks the palette in force. The expected
 * numbers are written out here, so a changed colour or size has to be changed in both places. The
 * controller tests feed it from two sides, the notifier for the chosen mode and the system's light
 * or dark setting, and then read isDark() for the target and colors() for what is shown at that
 * moment.
 */
#include "app/common/theme/app_theme.h"
#include "app/common/theme/system_color_scheme.h"
#include "app/common/theme/theme_controller.h"
#include "tests/shell/fake_preferences_store.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::test;

namespace {

// Stands in for the system's setting and lets a test change it at will.
class FakeSystemColorScheme final : public SystemColorScheme {
public:
    // Writing this directly tells no one; use set() to have listeners informed.
    bool dark = false;
    bool isDark() const override { return dark; }
    void set(bool value)
    {
        // The value is stored before the signal goes out, because a listener asks isDark() from
        // within it. The signal is sent even if the value hasn't changed.
        dark = value;
        Q_EMIT changed();
    }
};

} // namespace

TEST(AppColors, DarkSchemeIsDarkBecauseItsTextIsLight)
{
    EXPECT_EQ(AppColors::dark().onSurface, QColor::fromRgba(0xFFE5E5EA));
    EXPECT_EQ(AppColors::dark().toColorScheme().brightness, ColorScheme::Brightness::Dark);
    EXPECT_EQ(AppColors::light().toColorScheme().brightness, ColorScheme::Brightness::Light);
}

TEST(AppColors, BothThemesHoldTheirOwnValuesInDeclarationOrder)
{
    // The index counts from 0 as in the arrays, while the failure messages count rows from 1:
    // index 12 is reported as "row 13".
    struct Row {
        int index;
        QRgb light;
        QRgb dark;
    };
    // first, last and a few rows with consumers of both columns
    const Row rows[] = {{0, 0xFF0C2C4D, 0xFF0A84FF}, {4, 0xFF263545, 0xFF64D2FF}, {12, 0xFFF5F5F7, 0xFF1C1C1E},
        {13, 0xFF202020, 0xFFE5E5EA}, {16, 0xFFBD0404, 0xFFFF453A}, {20, 0xFF03AA1F, 0xFF30D158},
        {28, 0xFFD0D0D4, 0xFF38383A}, {32, 0x1A000000, 0x40000000}, {34, 0x28FFFFFF, 0x2EFFFFFF},
        {35, 0x28000000, 0x40FFFFFF}};
    const auto light = AppColors::light().toArray();
    const auto dark = AppColors::dark().toArray();
    for (const Row& row : rows) {
        // rgba() includes the opacity. With rgb() the light values 0x1A000000 and 0x28000000 would
        // both read as plain black and a swap would go unnoticed.
        EXPECT_EQ(light[row.index].rgba(), row.light) << "row " << row.index + 1;
        EXPECT_EQ(dark[row.index].rgba(), row.dark) << "row " << row.index + 1;
    }
    // the two themes differ only in their colours, and every row is set
    for (int i = 0; i < AppColors::count; ++i) {
        // A QColor that was never assigned is invalid, so this finds a colour left out of either
        // palette.
        EXPECT_TRUE(light[i].isValid() && dark[i].isValid()) << "row " << i + 1;
    }
    // Back from the array to an equal palette: toArray() and fromArray() must use the same order.
    EXPECT_EQ(AppColors::fromArray(light), AppColors::light());
}

TEST(AppColors, SchemeRolesFollowThePalette)
{
    const ColorScheme scheme = AppColors::light().toColorScheme();
    EXPECT_EQ(scheme.onPrimary, QColor(Qt::white));
    EXPECT_EQ(scheme.onError, QColor(Qt::white));
    // Black at about half opacity: 0x80 is 128 of 255.
    EXPECT_EQ(scheme.scrim.rgba(), 0x80000000u);
    // The inverse roles swap the pair: the text colour becomes the surface, and below the surface
    // becomes the text colour.
    EXPECT_EQ(scheme.inverseSurface, AppColors::light().onSurface);
    EXPECT_EQ(scheme.onInverseSurface, AppColors::light().surface);
    EXPECT_EQ(scheme.inversePrimary, AppColors::light().onPrimaryContainer);
    EXPECT_EQ(scheme.tertiary, AppColors::light().success);
}

TEST(AppTypography, FifteenStylesInRobotoAndTheTextColour)
{
    struct Expected {
        double size;
        int weight;
        double letterSpacing;
        double lineHeight;
    };
    const Expected expected[] = {{56.98, 400, -0.25, 1.12}, {44.94, 400, 0, 1.16}, {35.98, 400, 0, 1.22},
        {32.06, 500, 0, 1.25}, {28, 500, 0, 1.28}, {23.94, 500, 0, 1.33}, {21, 600, 0, 1.27}, {15.96, 600, 0.15, 1.5},
        {14, 500, 0.1, 1.5}, {15.96, 400, 0.5, 1.5}, {14, 400, 0.25, 1.43}, {12.04, 400, 0.4, 1.33},
        {14, 600, 0.1, 1.43}, {12.04, 500, 0.5, 1.33}, {11.06, 500, 0.5, 1.45}};
    const auto styles = AppTheme::dark().textTheme().all();
    // Stops here if the count differs, since the loop below indexes all fifteen.
    ASSERT_EQ(styles.size(), 15);
    for (int i = 0; i < 15; ++i) {
        EXPECT_NEAR(styles[i].size, expected[i].size, 1e-9) << "style " << i;
        EXPECT_EQ(styles[i].weight, expected[i].weight) << "style " << i;
        EXPECT_DOUBLE_EQ(styles[i].letterSpacing, expected[i].letterSpacing) << "style " << i;
        EXPECT_DOUBLE_EQ(styles[i].lineHeight, expected[i].lineHeight) << "style " << i;
        EXPECT_EQ(styles[i].family, QStringLiteral("Roboto"));
        EXPECT_EQ(styles[i].color, AppColors::dark().onSurface);
        // The style keeps its fractional size, but a QFont takes whole pixels: 56.98 becomes 57
        // and 32.06 becomes 32.
        EXPECT_EQ(styles[i].font().pixelSize(), qRound(expected[i].size));
    }
}

TEST(AppSpacing, PopUpWidthIsALengthByWindowWidth)
{
    struct Case {
        double width;
        double expected;
    };
    // The share is 0.9 below 600, 0.7 from 600 and 0.5 from 1200, and each limit belongs to the
    // wider range. So 599 gives 539.1 but 600 gives 420, and the pop-up gets narrower as the
    // window crosses a limit.
    const Case cases[] = {{400, 360}, {599, 539.1}, {600, 420}, {1199, 839.3}, {1200, 600}, {1280, 640}};
    for (const Case& c : cases) {
        EXPECT_NEAR(AppSpacing::getPopUpWidthScale(c.width), c.expected, 1e-9) << c.width;
    }
}

TEST(ThemeController, FollowsTheModeAndTheSystem)
{
    auto store = std::make_shared<FakePreferencesStore>();
    auto notifier = std::make_shared<ThemeNotifier>(cacheOver(store));
    auto system = std::make_shared<FakeSystemColorScheme>();
    // A duration of zero lets the colours be checked right after each change, without an event
    // loop.
    ThemeController theme(notifier, system, ThemeTimings{std::chrono::milliseconds(0)});

    EXPECT_FALSE(theme.isDark()); // system, and the system is light
    system->set(true);
    EXPECT_TRUE(theme.isDark());
    EXPECT_EQ(theme.colors(), AppColors::dark());

    // An explicit mode takes precedence over the system, which is still dark at this point.
    runTask(notifier->setThemeMode(ThemeNotifier::Mode::Light));
    EXPECT_FALSE(theme.isDark());
    EXPECT_EQ(theme.colors(), AppColors::light());
    system->set(false);
    system->set(true); // the system no longer matters
    EXPECT_EQ(theme.colors(), AppColors::light());
    EXPECT_EQ(theme.themeMode(), QStringLiteral("light"));
}

TEST(ThemeController, SwitchingAnimatesTheColoursLinearlyToTheTarget)
{
    auto notifier = std::make_shared<ThemeNotifier>(cacheOver(std::make_shared<FakePreferencesStore>()));
    // There is no system scheme here, so the theme starts out light and only the notifier can
    // change it.
    ThemeController theme(notifier, nullptr, ThemeTimings{std::chrono::milliseconds(60)});
    std::vector<AppColors> seen;
    // Records the colours at each change, so the whole course of the animation can be examined
    // afterwards.
    QObject::connect(&theme, &ThemeController::colorsChanged, [&] { seen.push_back(theme.colors()); });

    runTask(notifier->setThemeMode(ThemeNotifier::Mode::Dark));
    EXPECT_TRUE(theme.isDark()); // the target is known at once
    EXPECT_TRUE(theme.isAnimating());
    // The limit is far above the 60 ms of the animation, so a slow machine doesn't fail the test.
    ASSERT_TRUE(spinUntil([&] { return !theme.isAnimating(); }, std::chrono::seconds(5)));
    ASSERT_FALSE(seen.empty());
    // The last step must be the dark palette exactly, not a blend that comes close to it.
    EXPECT_EQ(seen.back(), AppColors::dark());
    // the surface darkens step by step, never overshooting
    double previous = AppColors::light().surface.lightnessF();
    for (const AppColors& step : seen) {
        // Equal neighbours are allowed, as two steps may round to the same colour; the small
        // margin absorbs floating-point error.
        EXPECT_LE(step.surface.lightnessF(), previous + 1e-6);
        previous = step.surface.lightnessF();
    }
}

TEST(ThemeController, AttachesTheNotifierRegisteredAfterItWasMade)
{
    auto notifier = std::make_shared<ThemeNotifier>(cacheOver(std::make_shared<FakePreferencesStore>()));
    // Made with neither notifier nor system, it stays light. The 200 ms would make an animation
    // visible in the checks right after the attachment.
    ThemeController theme(nullptr, nullptr, ThemeTimings{std::chrono::milliseconds(200)});
    theme.setNotifierLookup([notifier] { return notifier; });
    // The mode changes before the attachment. The lookup alone doesn't connect anything, so the
    // theme remains light until attachServices() is called.
    runTask(notifier->setThemeMode(ThemeNotifier::Mode::Dark));
    EXPECT_FALSE(theme.isDark());
    theme.attachServices();
    EXPECT_TRUE(theme.isDark());
    EXPECT_EQ(theme.colors(), AppColors::dark()); // no animation for the first attachment
    // After the attachment the controller also follows later changes, not just the mode it found.
    runTask(notifier->setThemeMode(ThemeNotifier::Mode::Light));
    EXPECT_FALSE(theme.isDark());
}
