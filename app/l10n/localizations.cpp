/*
 * Keeps one AppLocalizations object in step with the notifier's language. reload() replaces the
 * object, and follow() repeats that on each language change, emitting changed() once the new
 * object is in place. When there was no notifier at construction, attachServices() can fetch one
 * later and do the same.
 */
#include "app/l10n/localizations.h"

#include "app/l10n/locale_notifier.h"
#include "app/l10n/toolkit_translations.h"

namespace korvane {

Localizations::Localizations(std::shared_ptr<LocaleNotifier> notifier, QObject* parent)
    : QObject(parent)
    , m_notifier(std::move(notifier))
{
    // Runs first so that m_current is set from construction on; isRussian() and localeName()
    // dereference it without a null test.
    reload();
    follow();
}

void Localizations::follow()
{
    if (m_notifier) {
        connect(m_notifier.get(), &LocaleNotifier::changed, this, [this] {
            reload();
            Q_EMIT changed();
        });
    }
}

void Localizations::attachServices()
{
    if (m_notifier || !m_lookup) {
        return;
    }
    m_notifier = m_lookup();
    if (!m_notifier) {
        return;
    }
    follow();
    reload();
    Q_EMIT changed();
}

void Localizations::reload()
{
    std::unique_ptr<AppLocalizations> next;
    if (m_notifier) {
        try {
            next = lookupAppLocalizations(m_notifier->locale());
        } catch (const UnsupportedLocaleError& error) {
            qWarning("%s", error.what());
        }
    }
    if (!next) {
        // no localization: the English texts
        next = std::make_unique<AppLocalizationsEn>(QStringLiteral("en"));
    }
    // the previous object may still be read by bindings being re-evaluated; delete it later
    if (m_current) {
        m_current->deleteLater();
    }
    m_current = next.release();
    // Ownership passes from the unique_ptr to the QObject parent.
    m_current->setParent(this);
    ToolkitTranslations::use(QLocale(m_current->localeName()));
}

} // namespace korvane
