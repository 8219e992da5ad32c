/*
 * Pins down how the theme and locale notifiers treat saved preferences: what they read at the
 * start, what they write, and when they signal. Each test puts a notifier over a cache over the
 * in-memory store, then compares the notifier's state with the store's values and write count.
 * Setters that return a task are run to their end with runTask; the choose methods are called as
 * views call them, so the event loop has to turn before their effect is checked.
 */
#include "app/common/theme/theme_notifier.h"
#include "app/l10n/locale_notifier.h"
#include "tests/shell/fake_preferences_store.h"
#include "tests/support/run_task.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::test;

namespace {

// An invalid QVariant stands for a preference that was never saved, so no entry is made for it.
// Filling the map directly leaves the write count at 0.
std::shared_ptr<FakePreferencesStore> storeWith(const QString& key, const QVariant& value)
{
    auto store = std::make_shared<FakePreferencesStore>();
    if (value.isValid())
        store->values.insert(key, value);
    return store;
}

} // namespace

TEST(ThemeNotifier, ReadsTheStoredModeWithSystemForAnythingElse)
{
    struct Case {
        QVariant stored;
        ThemeNotifier::Mode expected;
    };
    // The match is exact, so "Dark" with a capital counts as unknown. For the bool the store's
    // getString returns nothing, just as for a missing key.
    const Case cases[] = {{QVariant(), ThemeNotifier::Mode::System},
        {QStringLiteral("light"), ThemeNotifier::Mode::Light}, {QStringLiteral("dark"), ThemeNotifier::Mode::Dark},
        {QStringLiteral("system"), ThemeNotifier::Mode::System}, {QStringLiteral("Dark"), ThemeNotifier::Mode::System},
        {QStringLiteral(""), ThemeNotifier::Mode::System},
        {true, ThemeNotifier::Mode::System}}; // a value of the wrong type
    for (const Case& c : cases) {
        ThemeNotifier notifier(cacheOver(storeWith(ThemeNotifier::preferenceKey, c.stored)));
        EXPECT_EQ(notifier.themeMode(), c.expected) << c.stored.toString().toStdString();
    }
}

TEST(ThemeNotifier, WritesBeforeItNotifies)
{
    auto store = std::make_shared<FakePreferencesStore>();
    ThemeNotifier notifier(cacheOver(store));
    QVariant storedWhenNotified;
    // The slot copies what the store holds at the moment of the signal. Were the signal sent
    // before the write, the copy would be invalid and its text empty, and the comparison with
    // "dark" would fail.
    QObject::connect(&notifier, &ThemeNotifier::changed,
        [&] { storedWhenNotified = store->values.value(ThemeNotifier::preferenceKey); });

    runTask(notifier.setThemeMode(ThemeNotifier::Mode::Dark));
    EXPECT_EQ(notifier.themeMode(), ThemeNotifier::Mode::Dark);
    EXPECT_EQ(storedWhenNotified.toString(), QStringLiteral("dark"));

    // System is saved as a word of its own; the entry is not removed, although a missing entry
    // would read back as System too.
    runTask(notifier.setThemeMode(ThemeNotifier::Mode::System));
    EXPECT_EQ(store->values.value(ThemeNotifier::preferenceKey).toString(), QStringLiteral("system"));
}

TEST(ThemeNotifier, ChoosingTheCurrentModeWritesNothingAndDoesNotNotify)
{
    auto store = storeWith(ThemeNotifier::preferenceKey, QStringLiteral("light"));
    ThemeNotifier notifier(cacheOver(store));
    QSignalSpy changed(&notifier, &ThemeNotifier::changed);
    runTask(notifier.setThemeMode(ThemeNotifier::Mode::Light));
    notifier.chooseThemeMode(QStringLiteral("light"));
    // Lets queued work run first; otherwise the zero counts could hold merely because nothing had
    // happened yet.
    drainEvents();
    EXPECT_EQ(store->writes, 0);
    EXPECT_EQ(changed.count(), 0);
}

TEST(ThemeNotifier, AFailedWriteKeepsTheModeAndStillNotifies)
{
    auto store = std::make_shared<FakePreferencesStore>();
    store->failWrites = true;
    ThemeNotifier notifier(cacheOver(store));
    QSignalSpy changed(&notifier, &ThemeNotifier::changed);
    // The choice holds for the running notifier although the store has kept nothing. One write and
    // one signal also mean that the refused write is not tried again.
    runTask(notifier.setThemeMode(ThemeNotifier::Mode::Dark));
    EXPECT_EQ(notifier.themeMode(), ThemeNotifier::Mode::Dark);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(store->writes, 1);
}

TEST(ThemeNotifier, UnknownNamesFromViewsAreIgnored)
{
    auto store = std::make_shared<FakePreferencesStore>();
    ThemeNotifier notifier(cacheOver(store));
    notifier.chooseThemeMode(QStringLiteral("purple"));
    drainEvents();
    // An empty store starts the notifier at System, so another mode here would mean the unknown
    // name had been taken for a choice.
    EXPECT_EQ(notifier.themeMode(), ThemeNotifier::Mode::System);
    EXPECT_EQ(store->writes, 0);
}

TEST(LocaleNotifier, ReadsTheStoredLanguageWithRussianForAnythingElse)
{
    struct Case {
        QVariant stored;
        const char* expected;
    };
    // Only the bare codes are accepted from the store: "en_US" falls back to Russian, whereas
    // setLocale reduces a locale with a territory to its language before saving.
    const Case cases[] = {{QVariant(), "ru"}, {QStringLiteral("en"), "en"}, {QStringLiteral("ru"), "ru"},
        {QStringLiteral("de"), "ru"}, {QStringLiteral("en_US"), "ru"}, {QStringLiteral(""), "ru"}};
    for (const Case& c : cases) {
        LocaleNotifier notifier(cacheOver(storeWith(LocaleNotifier::preferenceKey, c.stored)));
        EXPECT_EQ(notifier.languageCode(), QLatin1String(c.expected)) << c.stored.toString().toStdString();
    }
}

TEST(LocaleNotifier, WritesTheLanguageCodeBeforeItNotifiesAndIgnoresEqualLocales)
{
    auto store = std::make_shared<FakePreferencesStore>();
    LocaleNotifier notifier(cacheOver(store));
    QVariant storedWhenNotified;
    int notified = 0;
    QObject::connect(&notifier, &LocaleNotifier::changed, [&] {
        ++notified;
        storedWhenNotified = store->values.value(LocaleNotifier::preferenceKey);
    });

    runTask(notifier.setLocale(QLocale(QStringLiteral("en_GB")))); // the language alone counts
    EXPECT_EQ(notifier.languageCode(), QStringLiteral("en"));
    EXPECT_EQ(storedWhenNotified.toString(), QStringLiteral("en"));
    // This locale may differ from en_GB in territory but not in language, so it changes nothing:
    // the counts below cover both calls and stay at 1.
    runTask(notifier.setLocale(QLocale(QLocale::English)));
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(store->writes, 1);
}

TEST(LocaleNotifier, AFailedWriteKeepsTheLanguageAndStillNotifies)
{
    auto store = std::make_shared<FakePreferencesStore>();
    store->failWrites = true;
    LocaleNotifier notifier(cacheOver(store));
    QSignalSpy changed(&notifier, &LocaleNotifier::changed);
    // The empty store starts at Russian, so English is a real change and the write is attempted.
    runTask(notifier.setLocale(QLocale(QLocale::English)));
    EXPECT_EQ(notifier.languageCode(), QStringLiteral("en"));
    EXPECT_EQ(changed.count(), 1);
}

TEST(LocaleNotifier, ViewsCanChooseOnlySupportedLanguages)
{
    auto store = std::make_shared<FakePreferencesStore>();
    LocaleNotifier notifier(cacheOver(store));
    notifier.chooseLanguage(QStringLiteral("de"));
    notifier.chooseLanguage(QString());
    // Both refused choices get the chance to run before the count is read, so that a late write
    // would show.
    drainEvents();
    EXPECT_EQ(store->writes, 0);
    notifier.chooseLanguage(QStringLiteral("en"));
    // There is no task to run here, so the loop is spun until the language arrives. The ASSERT
    // stops the test if it does not, before the store is looked at.
    ASSERT_TRUE(spinUntil([&] { return notifier.languageCode() == QLatin1String("en"); }));
    EXPECT_EQ(store->values.value(LocaleNotifier::preferenceKey).toString(), QStringLiteral("en"));
}
