/*
 * Checks the translated texts at three levels: the wording of a counted message, the lookup from a
 * locale to its texts, and an object that follows the locale notifier and signals when the
 * language changes. The last one runs over the in-memory store, so a language can be set up as if
 * saved earlier.
 */
#include "app/l10n/app_localizations.h"
#include "app/l10n/locale_notifier.h"
#include "app/l10n/localizations.h"
#include "tests/shell/fake_preferences_store.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::test;

TEST(AppLocalizations, ConnectedDevicesCountFollowsThePluralRule)
{
    struct Case {
        const char* language;
        qint64 count;
        const char* expected;
    };
    // Zero has a wording of its own without a digit. From the thousands on the number is shortened
    // with the language's decimal sign: 1500 / 1000 gives 1.5K in English and 1,5 тыс. in Russian.
    const Case cases[] = {
        {"en", 0, "no devices connected"},
        {"en", 1, "1 device connected"},
        {"en", 2, "2 devices connected"},
        {"en", 3, "3 devices connected"},
        {"en", 5, "5 devices connected"},
        {"ru", 0, "устройства отсутствуют  подключено"},
        {"ru", 1, "1 устройство  подключено"},
        {"ru", 2, "2 устройства  подключено"}, // the two-form, and the two-space suffix
        {"ru", 5, "5 устройств  подключено"},
        {"ru", 21, "21 устройств  подключено"},
        {"en", 1500, "1.5K devices connected"},
        {"ru", 1500, "1,5 тыс. устройств  подключено"},
    };
    for (const Case& c : cases) {
        const auto l10n = lookupAppLocalizations(QLocale(QString::fromLatin1(c.language)));
        // The expected texts hold Cyrillic in UTF-8, which a Latin-1 conversion would split into
        // single bytes.
        EXPECT_EQ(l10n->hostSettingsConnectedDevicesCount(c.count), QString::fromUtf8(c.expected))
            << c.language << " " << c.count;
    }
}

TEST(AppLocalizations, LookupGivesTheLanguageOrAnErrorNamingTheLocale)
{
    // The territory is dropped: en_US finds the texts whose name is plain en.
    EXPECT_FALSE(lookupAppLocalizations(QLocale(QStringLiteral("en_US")))->isRussian());
    EXPECT_EQ(lookupAppLocalizations(QLocale(QStringLiteral("en_US")))->localeName(), QStringLiteral("en"));
    EXPECT_TRUE(lookupAppLocalizations(QLocale(QStringLiteral("ru_RU")))->isRussian());
    EXPECT_EQ(lookupAppLocalizations(QLocale(QStringLiteral("ru")))->localeName(), QStringLiteral("ru"));
    try {
        lookupAppLocalizations(QLocale(QStringLiteral("de")));
        // FAIL records the failure and returns, so the catch below does not hide it. Only the
        // start of the message is compared, which leaves the rest free to change.
        FAIL() << "German has no localization";
    } catch (const UnsupportedLocaleError& error) {
        EXPECT_TRUE(
            QString::fromUtf8(error.what())
                .startsWith(QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"de\". ")))
            << error.what();
    }
    EXPECT_TRUE(AppLocalizations::isSupported(QLocale(QStringLiteral("en"))));
    EXPECT_FALSE(AppLocalizations::isSupported(QLocale(QStringLiteral("de"))));
}

TEST(Localizations, EnglishWithoutAHolderAndFollowingItOtherwise)
{
    // The two fallbacks differ: without a notifier the texts are English, while a notifier that
    // finds an unsupported language stored gives Russian.
    Localizations none(nullptr);
    EXPECT_FALSE(none.isRussian());
    EXPECT_EQ(none.localeName(), QStringLiteral("en"));

    auto store = std::make_shared<FakePreferencesStore>();
    store->values.insert(LocaleNotifier::preferenceKey, QStringLiteral("de")); // unsupported: Russian
    auto notifier = std::make_shared<LocaleNotifier>(cacheOver(store));
    Localizations l10n(notifier);
    EXPECT_TRUE(l10n.isRussian());
    int changes = 0;
    QObject::connect(&l10n, &Localizations::changed, [&] { ++changes; });
    // The object is not told of the change directly; it has to pick it up from the notifier, and
    // pass it on exactly once.
    runTask(notifier->setLocale(QLocale(QLocale::English)));
    EXPECT_FALSE(l10n.isRussian());
    EXPECT_EQ(l10n.current()->hostSettingsConnectedDevicesCount(1), QStringLiteral("1 device connected"));
    EXPECT_EQ(changes, 1);
}
