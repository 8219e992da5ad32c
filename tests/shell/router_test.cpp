/*
 * Checks which pages a location opens and where redirects lead, judging only by the router's
 * location and its stack of pages. The AppRoutes tests use the application's own route table,
 * which reaches its preferences through the service locator, so a store and its cache are
 * registered before a location is opened. The Router tests feed small hand-made tables to the
 * router and need no services. In both groups a location goes in through go() or start(),
 * redirects are followed first, and the outcome is read from location() and pages(), where the
 * last entry is the page on top.
 */
#include "app/common/router/router.h"
#include "app/di/service_locator.h"
#include "app/routes.h"
#include "tests/shell/fake_preferences_store.h"
#include "tests/support/run_task.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::test;

namespace {

// The page of each entry of the stack: a stand-in page's "pageName" input, else the name of the
// page's QML file without its extension ("HomePage").
QStringList pageNames(const Router& router)
{
    QStringList names;
    for (const RoutePage& page : router.pages()) {
        // An absent "pageName" gives an invalid QVariant, whose toString() is empty, so such a
        // page falls through to its file name.
        const QString name = page.inputs.value(QStringLiteral("pageName")).toString();
        names.append(name.isEmpty() ? QFileInfo(page.page.path()).completeBaseName() : name);
    }
    return names;
}

// The application's route table over preferences in memory.
class AppRoutes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts from an empty locator and a new store. The redirect test also calls this by hand
        // between its cases, so it must stay repeatable.
        sl().reset();
        store = std::make_shared<FakePreferencesStore>();
        sl().registerSingleton<SharedPreferencesWithCache>(cacheOver(store));
    }
    void TearDown() override { sl().reset(); }

    // Writes straight into the store, past the cache that SetUp has already put over it. Call it
    // after SetUp and before the router opens a location. The stored value is false once the intro
    // is over; with no value at all the application counts as launched for the first time.
    void completeIntroBefore() { store->values.insert(firstLaunchPreference, false); }

    std::shared_ptr<FakePreferencesStore> store;
};

} // namespace

TEST_F(AppRoutes, RedirectsOfTheFirstLaunchAndTheDeviceRoute)
{
    // One navigation: the state of the intro, the location asked for, the location the router ends
    // on, and the pages of the stack from the bottom up.
    struct Case {
        bool introDone;
        const char* go;
        const char* lands;
        QStringList pages;
    };
    const QStringList home{QStringLiteral("HomePage")};
    // An empty id is enough for the device page, a missing one is not: "/deviceSetting?id=" stays
    // where it is, while "/deviceSetting" ends on "/error" with HomePage underneath. An unknown
    // location keeps its own text and shows NotFoundPage alone, even where its beginning matches a
    // route, as in "/appSettings/nowhere". The unfinished intro takes over "/" but not
    // "/appSettings".
    const Case cases[] = {
        {false, "/intro", "/intro", {QStringLiteral("IntroScreen")}},
        {false, "/", "/intro", {QStringLiteral("IntroScreen")}},
        {true, "/intro", "/", home},
        {true, "/", "/", home},
        {true, "/deviceSetting?id=AA%3ABB", "/deviceSetting?id=AA%3ABB",
            {QStringLiteral("HomePage"), QStringLiteral("ConnectPage")}},
        {true, "/deviceSetting?id=", "/deviceSetting?id=", {QStringLiteral("HomePage"), QStringLiteral("ConnectPage")}},
        {true, "/deviceSetting", "/error", {QStringLiteral("HomePage"), QStringLiteral("ErrorPage")}},
        {true, "/deviceSetting/dfu", "/error", {QStringLiteral("HomePage"), QStringLiteral("ErrorPage")}},
        {true, "/appSettings", "/appSettings", {QStringLiteral("HomePage"), QStringLiteral("AppSettingsPage")}},
        {false, "/appSettings", "/appSettings", {QStringLiteral("HomePage"), QStringLiteral("AppSettingsPage")}},
        {true, "/bluetoothPermissionsBlocked", "/bluetoothPermissionsBlocked",
            {QStringLiteral("PermissionsDeniedPage")}},
        {true, "/nowhere", "/nowhere", {QStringLiteral("NotFoundPage")}},
        {true, "/appSettings/nowhere", "/appSettings/nowhere", {QStringLiteral("NotFoundPage")}},
    };
    for (const Case& c : cases) {
        // Gives the case its own store. Otherwise the flag set by an earlier case would remain,
        // and {false, "/appSettings"} would run with the intro already done.
        SetUp();
        if (c.introDone)
            completeIntroBefore();
        Router router(buildRouterConfig());
        router.go(QString::fromLatin1(c.go));
        EXPECT_EQ(router.location(), QString::fromLatin1(c.lands)) << c.go;
        EXPECT_EQ(pageNames(router), c.pages) << c.go;
    }
}

TEST_F(AppRoutes, FirstStartStaysOnTheIntroAndItsCompletionLeadsHomeForGood)
{
    Router router(buildRouterConfig());
    router.start();
    EXPECT_EQ(router.location(), QStringLiteral("/intro"));

    // The action travels as a QObject pointer inside the page's inputs, so its real type is
    // checked before it is run.
    auto* complete = router.pages().back().inputs.value(QStringLiteral("completeAction")).value<QObject*>();
    ASSERT_NE(qobject_cast<RouteAction*>(complete), nullptr);
    qobject_cast<RouteAction*>(complete)->run();
    EXPECT_EQ(router.location(), QStringLiteral("/"));
    EXPECT_EQ(pageNames(router), QStringList{QStringLiteral("HomePage")});
    // The location has changed by the time run() returns, but the flag may reach the store only
    // after some turns of the event loop, hence the wait.
    ASSERT_TRUE(spinUntil([&] { return store->values.contains(firstLaunchPreference); }));
    EXPECT_EQ(store->values.value(firstLaunchPreference), QVariant(false));

    // With the flag stored, the redirect works the other way round: the intro itself now leads
    // home.
    router.go(QStringLiteral("/intro"));
    EXPECT_EQ(router.location(), QStringLiteral("/"));

    // a restart: a new cache over the same store, and the initial location again
    sl().reset();
    // Only what was written to the store carries over to the second router, so landing on "/"
    // shows that the flag was really saved and not just held by the old cache.
    sl().registerSingleton<SharedPreferencesWithCache>(cacheOver(store));
    Router restarted(buildRouterConfig());
    restarted.start();
    EXPECT_EQ(restarted.location(), QStringLiteral("/"));
}

TEST_F(AppRoutes, DeviceKeyComesDecodedFromTheQueryAndTheUpdatePageNeedsTheExtraValue)
{
    completeIntroBefore();
    Router router(buildRouterConfig());
    // The value holds the characters that would break a query. Unescaped, "&" would end the id at
    // "AA:BB 1" and start another parameter, "2=3". They become %3A, %20, %26 and %3D, and the
    // page must get the original text back.
    const QString location = Router::locationWith(
        QStringLiteral("/deviceSetting"), {{QStringLiteral("id"), QStringLiteral("AA:BB 1&2=3")}});
    EXPECT_EQ(location, QStringLiteral("/deviceSetting?id=AA%3ABB%201%262%3D3"));
    router.go(location);
    EXPECT_EQ(
        router.pages().back().inputs.value(QStringLiteral("deviceKey")).toString(), QStringLiteral("AA:BB 1&2=3"));

    // The second argument of go() is a value that travels beside the location and is not part of
    // its text. The update page receives it as its "device" input.
    router.go(QStringLiteral("/deviceSetting/dfu?id=AA"), QVariant::fromValue(QStringLiteral("the device")));
    EXPECT_EQ(pageNames(router),
        (QStringList{QStringLiteral("HomePage"), QStringLiteral("ConnectPage"), QStringLiteral("DfuPage")}));
    EXPECT_EQ(router.pages().back().inputs.value(QStringLiteral("device")).toString(), QStringLiteral("the device"));

    // The same location without the value: ConnectPage still opens, but ErrorPage takes the place
    // of DfuPage, since the location alone can't supply the device.
    router.go(QStringLiteral("/deviceSetting/dfu?id=AA"));
    EXPECT_EQ(pageNames(router),
        (QStringList{QStringLiteral("HomePage"), QStringLiteral("ConnectPage"), QStringLiteral("ErrorPage")}));
}

namespace {

// Makes a route whose page URL follows from its path, so that a test can tell pages apart by URL:
// "/r5" gives qrc:/r5 and the child path "a" gives qrc:/a. A test that needs inputs sets them on
// the result.
Route page(const QString& path, std::vector<Route> children = {})
{
    const QString file = path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
    return Route{path, QUrl(QStringLiteral("qrc:/") + file), nullptr, nullptr, std::move(children)};
}

RouterConfig chainOfRedirects(int length)
{
    RouterConfig config;
    config.notFoundPage = QUrl(QStringLiteral("qrc:/notFound"));
    config.routes.push_back(page(QStringLiteral("/")));
    // The bound is inclusive because the last target needs a page too: a length of 5 makes the six
    // routes /r0 to /r5.
    for (int i = 0; i <= length; ++i) {
        config.routes.push_back(page(QStringLiteral("/r%1").arg(i)));
    }
    // /r0 → /r1 → … → /r<length>
    config.redirect = [length](const RouteState& state) -> std::optional<QString> {
        // For "/r3" this is 3. For "/" nothing is left after mid(2) and toInt() gives 0, so the
        // prefix check below is what keeps "/" from being redirected to /r1.
        const int step = state.path.mid(2).toInt();
        if (state.path.startsWith(QLatin1String("/r")) && step < length) {
            return QStringLiteral("/r%1").arg(step + 1);
        }
        return std::nullopt;
    };
    return config;
}

} // namespace

TEST(Router, AtMostFiveRedirectsInARow)
{
    // Exactly at the limit: /r0 to /r5 takes five redirects, and the last target opens.
    Router five(chainOfRedirects(5));
    five.go(QStringLiteral("/r0"));
    EXPECT_EQ(five.location(), QStringLiteral("/r5"));
    EXPECT_EQ(five.pages().back().page, QUrl(QStringLiteral("qrc:/r5")));

    // One redirect more and the router gives up: the not-found page stands alone in the stack and
    // carries the reason in its "message" input.
    Router six(chainOfRedirects(6));
    six.go(QStringLiteral("/r0"));
    ASSERT_EQ(six.pages().size(), 1u);
    EXPECT_EQ(six.pages().back().page, QUrl(QStringLiteral("qrc:/notFound")));
    EXPECT_TRUE(six.pages()
                    .back()
                    .inputs.value(QStringLiteral("message"))
                    .toString()
                    .contains(QStringLiteral("Too many redirects")));
}

TEST(Router, ARedirectLoopFailsInsteadOfSpinning)
{
    RouterConfig config = chainOfRedirects(0);
    // /r0 leads to /r1 and /r1 back to /r0. The table has no route for /r1, so the test looks for
    // "loop" in the message to tell this failure from an unmatched location, which shows the same
    // page.
    config.redirect = [](const RouteState& state) -> std::optional<QString> {
        return state.path == QLatin1String("/r0") ? QStringLiteral("/r1") : QStringLiteral("/r0");
    };
    Router router(config);
    router.go(QStringLiteral("/r0"));
    EXPECT_EQ(router.pages().back().page, QUrl(QStringLiteral("qrc:/notFound")));
    EXPECT_TRUE(
        router.pages().back().inputs.value(QStringLiteral("message")).toString().contains(QStringLiteral("loop")));
}

TEST(Router, NestedRoutesStackAndKeepThePagesThatStay)
{
    RouterConfig config;
    // Three levels, "/" over "a" over "b". Child paths have no leading slash and are joined to
    // their parent's, giving "/a/b".
    Route a = page(QStringLiteral("/"), {page(QStringLiteral("a"), {page(QStringLiteral("b"))})});
    // Only the middle page takes something from the query, so a change of id makes that page a
    // different one.
    a.routes[0].inputs = [](const RouteState& state, Router&) {
        return QVariantMap{{QStringLiteral("id"), state.queryParameter(QStringLiteral("id")).value_or(QString())}};
    };
    config.routes.push_back(a);
    Router router(config);

    router.go(QStringLiteral("/a/b?id=1"));
    ASSERT_EQ(router.pages().size(), 3u);
    // A copy, since the navigations below change the list of pages. The key stands for the
    // identity of a page: equal keys mean the page was kept.
    const QString middleKey = router.pages()[1].key;
    EXPECT_EQ(router.pages()[1].location, QStringLiteral("/a?id=1"));

    router.go(QStringLiteral("/a?id=1"));
    ASSERT_EQ(router.pages().size(), 2u);
    EXPECT_EQ(router.pages()[1].key, middleKey); // the same page, kept
    router.go(QStringLiteral("/a?id=2"));
    EXPECT_NE(router.pages()[1].key, middleKey); // other inputs: another page

    router.go(QStringLiteral("/a/b?id=2"));
    EXPECT_TRUE(router.pop());
    EXPECT_EQ(router.location(), QStringLiteral("/a?id=2"));
    EXPECT_TRUE(router.pop());
    EXPECT_EQ(router.location(), QStringLiteral("/?id=2")); // the pages below keep the query they were opened with
    EXPECT_FALSE(router.pop()); // the last page stays
    EXPECT_EQ(router.pages().size(), 1u);
}

TEST(Router, QueryParametersAreDecodedAndTheFirstOfRepeatedKeysWins)
{
    RouterConfig config;
    config.routes.push_back(page(QStringLiteral("/p")));
    // Filled by the inputs callback through a reference, so it is declared before the router that
    // holds the callback and outlives it.
    std::map<QString, QString> seen;
    config.routes[0].inputs = [&seen](const RouteState& state, Router&) {
        seen = state.queryParameters;
        return QVariantMap();
    };
    Router router(config);
    // The trailing slash still matches the route "/p", and the location keeps the text it was
    // given. In the parameters %D0%AF is decoded, while "+" stays a plus and doesn't become a
    // space.
    router.go(QStringLiteral("/p/?a=%D0%AF&b=x+y&a=second&empty=&flag"));
    EXPECT_EQ(router.location(), QStringLiteral("/p/?a=%D0%AF&b=x+y&a=second&empty=&flag"));
    EXPECT_EQ(seen[QStringLiteral("a")], QStringLiteral("Я"));
    EXPECT_EQ(seen[QStringLiteral("b")], QStringLiteral("x+y"));
    // operator[] adds an empty string for a missing key, so the presence of the key is checked
    // first; an empty value alone would prove nothing.
    EXPECT_TRUE(seen.count(QStringLiteral("empty")) && seen[QStringLiteral("empty")].isEmpty());
    EXPECT_TRUE(seen.count(QStringLiteral("flag")));
}
