/*
 * Keeps the chosen language in memory and in the preferences. The constructor restores it;
 * chooseLanguage() filters codes from views and hands supported ones to setLocale(), which
 * switches first, stores second and signals last. Locales are reduced to their language before
 * they are kept or compared.
 */
#include "app/l10n/locale_notifier.h"

#include "platform/preferences/shared_preferences_with_cache.h"
#include "app/l10n/app_localizations.h"

#include <QPointer>

namespace korvane {

namespace {

    QLocale languageOnly(QLocale::Language language)
    {
        return QLocale(language, QLocale::AnyScript, QLocale::AnyTerritory);
    }

} // namespace

LocaleNotifier::LocaleNotifier(std::shared_ptr<SharedPreferencesWithCache> cache, QObject* parent)
    : QObject(parent)
    , m_cache(std::move(cache))
{
    const QString stored = m_cache ? m_cache->getString(preferenceKey).value_or(QString()) : QString();
    m_locale = languageOnly(stored == QLatin1String("en") ? QLocale::English : QLocale::Russian);
}

QString LocaleNotifier::languageCodeOf(const QLocale& locale) { return QLocale::languageToCode(locale.language()); }

QCoro::Task<> LocaleNotifier::setLocale(QLocale locale)
{
    locale = languageOnly(locale.language());
    if (locale.language() == m_locale.language()) {
        co_return;
    }
    // Set before the write is awaited, so a second call during the write compares against the new
    // language.
    m_locale = locale;
    // The notifier may be destroyed while the write is suspended; the guarded pointer detects
    // that, so the signal is skipped.
    QPointer<LocaleNotifier> self(this);
    if (auto cache = m_cache) {
        bool written = false;
        try {
            written = co_await cache->setString(preferenceKey, languageCodeOf(locale));
        } catch (const std::exception& error) {
            qWarning("Storing the language failed: %s", error.what());
        }
        if (!written) {
            qWarning("The language could not be stored; it applies until the application ends");
        }
    }
    if (self) {
        Q_EMIT self->changed();
    }
}

void LocaleNotifier::chooseLanguage(const QString& code)
{
    const QLocale locale(code);
    if (code.isEmpty() || !AppLocalizations::isSupported(locale)) {
        qWarning("Unsupported language %s", qPrintable(code));
        return;
    }
    // The returned task is dropped: a QCoro coroutine runs on without its Task, and standard
    // exceptions from storing are caught inside setLocale().
    setLocale(locale);
}

} // namespace korvane
