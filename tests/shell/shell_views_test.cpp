/*
 * Runs the application shell offscreen and drives it with locations, key presses and clicks, then
 * looks at the QML items that result. A test puts its preferences into the store and calls
 * start(), which registers the services, loads the root item and makes the engine's singletons
 * reachable. Page changes, fades and store writes need the event loop, so most results are waited
 * for; a check made without waiting means that the result must already be there. A second start()
 * plays a restart: the store survives, while pointers to items or singletons from before it are no
 * longer valid.
 */
#include "app/common/controls/snack_bar_messenger.h"
#include "app/common/router/router.h"
#include "app/common/theme/theme_controller.h"
#include "app/common/theme/theme_notifier.h"
#include "app/di/service_locator.h"
#include "app/l10n/locale_notifier.h"
#include "app/l10n/localizations.h"
#include "app/routes.h"
#include "tests/shell/fake_preferences_store.h"
#include "tests/support/quick/quick_harness.h"
#include "tests/support/run_task.h"
#include "tests/support/spin.h"

#include <QQmlComponent>

#include <QImage>

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::test;

namespace {

// The application root offscreen, over preferences in memory.
class ShellViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Nothing is shown yet: the test first fills the store with the preferences it needs and
        // then calls start() itself.
        sl().reset();
        store = std::make_shared<FakePreferencesStore>();
    }
    void TearDown() override
    {
        // The harness goes first, so the QML objects are destroyed while the services they use are
        // still registered. start() keeps the same order.
        harness.reset();
        sl().reset();
    }

    // registers the services as start-up does, then shows AppRoot
    void start()
    {
        harness.reset();
        sl().reset();
        // One cache serves the locator and both notifiers, so they all see the same preferences.
        auto cache = cacheOver(store);
        sl().registerSingleton<SharedPreferencesWithCache>(cache);
        sl().registerSingleton<LocaleNotifier>(std::make_shared<LocaleNotifier>(cache));
        sl().registerSingleton<ThemeNotifier>(std::make_shared<ThemeNotifier>(cache));
        // Made after the services are registered, because the QML side looks for them while it
        // loads.
        harness = std::make_unique<QuickHarness>();
        ASSERT_NE(harness->loadAppRoot(), nullptr) << harness->errors().toStdString();
        // With a duration of zero the colours don't spend time on an animation. The controller
        // belongs to the harness's engine, so this has to be repeated after each start.
        harness->singleton<ThemeController>("Theme")->setTimings(ThemeTimings{std::chrono::milliseconds(0)});
    }

    // Null while the stack doesn't exist or holds no page, which lets waitForPage() poll during
    // loading.
    QQuickItem* topPage()
    {
        auto* stack = harness->find(QStringLiteral("pageStack"));
        return stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
    }
    // Answers with the page's "pageName" property where it has one, else with its objectName.
    // Empty when there is no page.
    QString topPageName()
    {
        QQuickItem* page = topPage();
        if (!page)
            return {};
        const QString name = page->property("pageName").toString();
        return name.isEmpty() ? page->objectName() : name;
    }
    // the page on top, once the stack's transition has ended (a page fades in)
    bool waitForPage(const QString& name)
    {
        // The new page is already the current item while it fades in, so the name alone would
        // match too early. The stack is looked up again at each poll, and a missing one just
        // counts as not ready.
        return harness->waitFor([&] {
            auto* stack = harness->find(QStringLiteral("pageStack"));
            return topPageName() == name && stack && !stack->property("busy").toBool();
        });
    }
    // Belongs to the current harness: fetch it again after start() and don't keep the pointer.
    Router* router() { return harness->singleton<Router>("Router"); }

    // Kept across start(), as a device keeps its settings across a restart. Preferences inserted
    // before start() are the ones the application opens with.
    std::shared_ptr<FakePreferencesStore> store;
    std::unique_ptr<QuickHarness> harness;
};

} // namespace

TEST_F(ShellViews, FirstStartStaysOnTheIntroCompletionLandsHomeAndARestartOpensHome)
{
    start();
    ASSERT_TRUE(waitForPage(QStringLiteral("IntroScreen")));
    EXPECT_EQ(router()->location(), QStringLiteral("/intro"));

    // what "Get Started" runs once every check passes
    auto* complete = qobject_cast<RouteAction*>(topPage()->property("completeAction").value<QObject*>());
    ASSERT_NE(complete, nullptr);
    complete->run();
    ASSERT_TRUE(waitForPage(QStringLiteral("homePage")));
    EXPECT_EQ(router()->location(), QStringLiteral("/"));
    // The page change doesn't wait for the flag to be saved. Without this wait the restart below
    // could come before the write and open the intro again.
    ASSERT_TRUE(spinUntil([&] { return store->values.value(firstLaunchPreference) == QVariant(false); }));

    start();
    EXPECT_TRUE(waitForPage(QStringLiteral("homePage")));
}

TEST_F(ShellViews, ChildRoutesStackOnHomeAndBackReturnsToIt)
{
    // Has to be there before start(): with no flag stored, the initial location leads to the intro
    // and not to the home page.
    store->values.insert(firstLaunchPreference, false);
    start();
    ASSERT_TRUE(waitForPage(QStringLiteral("homePage")));
    // Kept to compare identities later: going back must show this very item, not a new home page.
    QQuickItem* home = topPage();

    router()->go(QStringLiteral("/deviceSetting?id=AA%3ABB"));
    ASSERT_TRUE(waitForPage(QStringLiteral("connectPage")));
    EXPECT_EQ(topPage()->property("deviceKey").toString(), QStringLiteral("AA:BB"));
    auto* stack = harness->find(QStringLiteral("pageStack"));
    // Home and the connect page. A child route is put on top of its parent and doesn't replace it.
    EXPECT_EQ(stack->property("depth").toInt(), 2);

    harness->press(Qt::Key_Escape); // the connect page has no app bar while it connects
    ASSERT_TRUE(waitForPage(QStringLiteral("homePage")));
    EXPECT_EQ(topPage(), home); // the home page was kept underneath

    router()->go(QStringLiteral("/appSettings"));
    ASSERT_TRUE(waitForPage(QStringLiteral("AppSettingsPage")));
    // a closing popup gives the focus back to the window's root item, which hands it on to the
    // shell: Escape still goes back after a dialog
    harness->window().contentItem()->forceActiveFocus();
    harness->press(Qt::Key_Escape);
    EXPECT_TRUE(waitForPage(QStringLiteral("homePage")));
}

TEST_F(ShellViews, MissingIdShowsTheErrorPageAndUnknownLocationsTheWayHome)
{
    store->values.insert(firstLaunchPreference, false);
    start();
    router()->go(QStringLiteral("/deviceSetting"));
    ASSERT_TRUE(waitForPage(QStringLiteral("errorPage")));
    // The search is limited to the page on top, so an item of the same name elsewhere in the
    // window can't answer. The check comes first because the next line uses the result.
    ASSERT_NE(harness->find(QStringLiteral("errorIcon"), topPage()), nullptr);
    EXPECT_EQ(harness->find(QStringLiteral("errorIcon"), topPage())->property("font").value<QFont>().pixelSize(), 100);
    // no dead end: it says what went wrong, and both the back arrow and the home button lead on
    EXPECT_NE(harness->find(QStringLiteral("errorMessage"), topPage()), nullptr);
    ASSERT_TRUE(harness->click(harness->find(QStringLiteral("backButton"), topPage())));
    ASSERT_TRUE(waitForPage(QStringLiteral("homePage")));
    // Opens the error page a second time, since the back arrow has already closed the first one
    // and the home button needs its own try.
    router()->go(QStringLiteral("/deviceSetting"));
    ASSERT_TRUE(waitForPage(QStringLiteral("errorPage")));
    ASSERT_TRUE(harness->click(harness->find(QStringLiteral("errorGoHomeButton"), topPage())));
    ASSERT_TRUE(waitForPage(QStringLiteral("homePage")));

    router()->go(QStringLiteral("/no/such/page"));
    ASSERT_TRUE(waitForPage(QStringLiteral("notFoundPage")));
    // The page is told the location that was asked for, not a replacement such as "/error".
    EXPECT_EQ(topPage()->property("location").toString(), QStringLiteral("/no/such/page"));
    ASSERT_TRUE(harness->click(harness->find(QStringLiteral("goHomeButton"))));
    EXPECT_TRUE(waitForPage(QStringLiteral("homePage")));
}

TEST_F(ShellViews, ThemeAndLanguageChangesRedrawTheOpenPageInPlace)
{
    store->values.insert(firstLaunchPreference, false);
    // Both preferences are set so that the starting colours and texts don't depend on the machine
    // the test runs on.
    store->values.insert(ThemeNotifier::preferenceKey, QStringLiteral("light"));
    store->values.insert(LocaleNotifier::preferenceKey, QStringLiteral("en"));
    start();
    router()->go(QStringLiteral("/appSettings"));
    ASSERT_TRUE(waitForPage(QStringLiteral("AppSettingsPage")));
    QQuickItem* page = topPage();
    // The item is held across the theme change. It can only take on the dark colour if the page is
    // updated in place; a rebuilt page would have a new background.
    auto* background = page->property("background").value<QQuickItem*>();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->property("color").value<QColor>(), AppColors::light().surface);
    ASSERT_NE(harness->findText(QStringLiteral("Language"), page), nullptr);

    runTask(sl().get<ThemeNotifier>()->setThemeMode(ThemeNotifier::Mode::Dark));
    ASSERT_TRUE(
        harness->waitFor([&] { return background->property("color").value<QColor>() == AppColors::dark().surface; }));
    runTask(sl().get<LocaleNotifier>()->setLocale(QLocale(QLocale::Russian)));
    // Searches inside the old page item for the Russian word for "Language", so a text found
    // elsewhere wouldn't count.
    ASSERT_TRUE(harness->waitFor([&] { return harness->findText(QStringLiteral("Язык"), page) != nullptr; }));

    EXPECT_EQ(topPage(), page); // the same page, redrawn
    EXPECT_EQ(router()->location(), QStringLiteral("/appSettings"));
    EXPECT_EQ(harness->find(QStringLiteral("pageStack"))->property("depth").toInt(), 2);
}

TEST_F(ShellViews, QtsOwnTextsFollowTheLanguage)
{
    store->values.insert(firstLaunchPreference, false);
    store->values.insert(LocaleNotifier::preferenceKey, QStringLiteral("en"));
    start();
    // a text of Qt's own, as the buttons of its dialogs take it
    QQmlComponent component(&harness->engine());
    // The property is a binding on qsTranslate(), so the existing object takes the new text when
    // the engine refreshes its translations; it isn't created again. "QPlatformTheme" is the
    // context Qt uses for its standard button texts.
    component.setData("import QtQml\nQtObject { property string cancel: qsTranslate(\"QPlatformTheme\", \"Cancel\") }",
        QUrl(QStringLiteral("qrc:/test/QtText.qml")));
    std::unique_ptr<QObject> text(component.create());
    ASSERT_NE(text, nullptr) << component.errorString().toStdString();
    EXPECT_EQ(text->property("cancel").toString(), QStringLiteral("Cancel"));

    // Checked without waiting: when the task has ended, the new text must already be in place.
    runTask(sl().get<LocaleNotifier>()->setLocale(QLocale(QLocale::Russian)));
    EXPECT_EQ(text->property("cancel").toString(), QStringLiteral("Отмена"));
    // The way back matters too: the Russian text must give way again to "Cancel".
    runTask(sl().get<LocaleNotifier>()->setLocale(QLocale(QLocale::English)));
    EXPECT_EQ(text->property("cancel").toString(), QStringLiteral("Cancel"));
}

TEST_F(ShellViews, ASnackBarBelongsToItsPageAndItsLanguage)
{
    store->values.insert(firstLaunchPreference, false);
    store->values.insert(LocaleNotifier::preferenceKey, QStringLiteral("en"));
    start();
    ASSERT_TRUE(waitForPage(QStringLiteral("homePage")));
    auto* messenger = harness->singleton<SnackBarMessenger>("SnackBarMessenger");
    // The bar counts as shown only once it is partly opaque, so one that is found but still fully
    // transparent doesn't.
    const auto shown = [&] {
        QQuickItem* bar = harness->find(QStringLiteral("snackBar")); // found while it is visible
        return bar != nullptr && bar->property("opacity").toReal() > 0;
    };

    // shown on a page, gone with it
    router()->go(QStringLiteral("/appSettings"));
    ASSERT_TRUE(waitForPage(QStringLiteral("AppSettingsPage")));
    messenger->show(QStringLiteral("Copied"));
    ASSERT_TRUE(harness->waitFor(shown));
    harness->press(Qt::Key_Escape);
    ASSERT_TRUE(waitForPage(QStringLiteral("homePage")));
    // The message is cleared by the time the home page is back, whereas the bar may still be
    // fading out, so only its disappearance is waited for.
    EXPECT_TRUE(messenger->message().isEmpty());
    EXPECT_TRUE(harness->waitFor([&] { return !shown(); }));

    // shown right after a navigation: it belongs to the page navigated to
    router()->go(QStringLiteral("/appSettings"));
    // Called with no wait after go(), so the stack hasn't finished its transition. The bar must be
    // tied to the page of the new location and must not be taken away when the old page leaves.
    messenger->show(QStringLiteral("Saved"));
    ASSERT_TRUE(waitForPage(QStringLiteral("AppSettingsPage")));
    // Lets events still in the queue run first; a late clearing of the message would otherwise go
    // unnoticed.
    drainEvents();
    EXPECT_EQ(messenger->message(), QStringLiteral("Saved"));
    EXPECT_TRUE(shown());

    // a change of language takes it away: its text is in the old language
    runTask(sl().get<LocaleNotifier>()->setLocale(QLocale(QLocale::Russian)));
    EXPECT_TRUE(messenger->message().isEmpty());
    EXPECT_TRUE(harness->waitFor([&] { return !shown(); }));
}

TEST_F(ShellViews, StoredGermanStartsInRussian)
{
    // Only the language is stored, so this is also a first launch and the intro is the page to
    // expect. The stored "de" must end in Russian texts, not in English ones.
    store->values.insert(LocaleNotifier::preferenceKey, QStringLiteral("de"));
    start();
    EXPECT_TRUE(harness->singleton<Localizations>("L10n")->isRussian());
    ASSERT_TRUE(waitForPage(QStringLiteral("IntroScreen")));
    EXPECT_TRUE(harness->waitFor([&] { return harness->findText(QStringLiteral("Выберите язык")) != nullptr; }));
}

namespace {

// A page with common controls on a glass card, to be captured in both themes. The card is centred
// and 420 wide, which leaves the left edge of the window to the plain background that the test
// samples.
const QByteArray glassCardPage = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvane.Common

Page {
    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            ToolButton { icon.name: "arrow_back" }
            AppText { Layout.fillWidth: true; text: "KORVANE"; textStyle: Theme.textTheme.titleLarge }
            ToolButton { icon.name: "settings" }
        }
    }
    GlassCard {
        objectName: "card"
        anchors.centerIn: parent
        width: 420
        padding: 16
        ColumnLayout {
            width: parent.width
            spacing: 10
            RowLayout {
                spacing: 10
                AppIcon { name: "bluetooth"; size: Theme.icons.lg }
                AppText { text: "Sensor 21"; textStyle: Theme.textTheme.titleMedium }
                AppChip { text: "-67 dBm"; iconName: "signal_cellular_alt" }
            }
            AppText { text: "Температура 21.5 °C · Humidity 40 %"; textStyle: Theme.textTheme.bodyLarge }
            AppDivider { Layout.fillWidth: true }
            RowLayout {
                spacing: 8
                Button { text: "Raised" }
                Button { text: "Filled"; highlighted: true }
                Button { text: "Outlined"; flat: true }
            }
            TextField { Layout.fillWidth: true; placeholderText: "Name" }
            AppProgressIndicator { Layout.alignment: Qt.AlignHCenter }
        }
    }
}
)";

} // namespace

TEST_F(ShellViews, GlassCardScreenshotsInBothThemes)
{
    for (const char* mode : {"light", "dark"}) {
        // The stored mode is what start() opens with, so each theme gets a fresh engine and no
        // colours are left over from the previous round.
        store->values.insert(ThemeNotifier::preferenceKey, QString::fromLatin1(mode));
        start();
        // Needs the harness that start() has just made. The errors are printed because a mistake
        // in the inline QML shows up only here, at run time.
        ASSERT_NE(harness->loadInline(glassCardPage), nullptr) << harness->errors().toStdString();
        // Gives the page 100 ms to come to rest, so that the picture doesn't catch it half drawn.
        harness->settle(std::chrono::milliseconds(100));
        const QString path
            = harness->screenshot(QStringLiteral("shell"), QStringLiteral("glass_card_%1").arg(QLatin1String(mode)));
        // An empty path means that no picture was written, and there would be nothing to load
        // below.
        ASSERT_FALSE(path.isEmpty());
        const QImage shot(path);
        const AppColors colors = QLatin1String(mode) == QLatin1String("dark") ? AppColors::dark() : AppColors::light();
        // the page background, away from the card and the app bar
        EXPECT_EQ(shot.pixelColor(20, 700).rgb(), colors.surface.rgb()) << mode;
        // Ties the picture to the controller: the stored word must have selected the matching
        // theme, not merely a similar background.
        EXPECT_EQ(harness->singleton<ThemeController>("Theme")->isDark(), QLatin1String(mode) == QLatin1String("dark"));
    }
}
