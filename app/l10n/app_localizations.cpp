/*
 * Holds the English and Russian texts shared between screens and the number formatting they need.
 * lookupAppLocalizations() picks the class for a language; its count text chooses a form through
 * countedText(), which calls compactNumber() only for the general form. The locale name given at
 * construction travels down to compactNumber() and decides the units and decimal sign there.
 */
#include "app/l10n/app_localizations.h"

namespace korvane {

QString compactNumber(qint64 count, const QString& localeName)
{
    // An exact comparison: "ru_RU" would get the English units, so Russian needs the bare "ru"
    // that lookupAppLocalizations() passes.
    const bool russian = localeName == QLatin1String("ru");
    const qint64 magnitude = count < 0 ? -count : count;
    if (magnitude < 1000) {
        return QString::number(count);
    }
    struct Unit {
        double size;
        const char* en;
        const char* ru;
    };
    // Largest first, because the loop takes the first size that fits. The Russian names carry
    // their own leading space.
    static const Unit units[] = {{1e12, "T", " трлн"}, {1e9, "B", " млрд"}, {1e6, "M", " млн"}, {1e3, "K", " тыс."}};
    for (const Unit& unit : units) {
        if (double(magnitude) >= unit.size) {
            const double scaled = double(count) / unit.size;
            // one decimal below 10 (1.5K), none above (15K)
            QString number = QString::number(scaled, 'f', qAbs(scaled) < 10 ? 1 : 0);
            // 2000 gives "2.0" and ends as "2K"; 9960 rounds to "10.0" and ends as "10K".
            if (number.endsWith(QLatin1String(".0")))
                number.chop(2);
            if (russian)
                number.replace(QLatin1Char('.'), QLatin1Char(','));
            return number + QString::fromUtf8(russian ? unit.ru : unit.en);
        }
    }
    return QString::number(count);
}

QString countedText(qint64 count, const CountedText& forms, const QString& localeName)
{
    if (count == 0)
        return forms.zero;
    if (count == 1)
        return forms.one;
    // Without a two-form, as in English, 2 falls through to the other-form: "2 devices".
    if (count == 2 && forms.two)
        return *forms.two;
    return forms.other.arg(compactNumber(count, localeName));
}

bool AppLocalizations::isSupported(const QLocale& locale)
{
    // Must name the same languages as the switch in lookupAppLocalizations(), or a language
    // accepted here would throw there.
    return locale.language() == QLocale::English || locale.language() == QLocale::Russian;
}

QString AppLocalizationsEn::hostSettingsConnectedDevicesCount(qint64 count) const
{
    static const CountedText forms{
        QStringLiteral("no devices"), QStringLiteral("1 device"), std::nullopt, QStringLiteral("%1 devices")};
    return countedText(count, forms, localeName()) + QStringLiteral(" connected");
}

QString AppLocalizationsRu::hostSettingsConnectedDevicesCount(qint64 count) const
{
    static const CountedText forms{QStringLiteral("устройства отсутствуют"), QStringLiteral("1 устройство"),
        QStringLiteral("2 устройства"), QStringLiteral("%1 устройств")};
    // the two spaces are part of the text
    return countedText(count, forms, localeName()) + QStringLiteral("  подключено");
}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale& locale)
{
    switch (locale.language()) {
    case QLocale::English:
        return std::make_unique<AppLocalizationsEn>(QStringLiteral("en"));
    case QLocale::Russian:
        return std::make_unique<AppLocalizationsRu>(QStringLiteral("ru"));
    default:
        break;
    }
    throw UnsupportedLocaleError(
        QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\". "
                       "This is likely an issue with the generation of the localizations; please report "
                       "it together with the localization configuration that was used.")
            .arg(locale.bcp47Name()));
}

} // namespace korvane
