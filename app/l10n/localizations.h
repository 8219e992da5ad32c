#pragma once

#include "app/l10n/app_localizations.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace korvane {

class LocaleNotifier;

// The localization in effect for the views (QML singleton `L10n`): the one of the locale
// notifier's language, or English when there is no notifier. Views write their texts as
// `L10n.current.text(english, russian)`: the binding reads `current`, so a change of language
// redraws the texts in place.
class Localizations : public QObject {
    Q_OBJECT
    Q_PROPERTY(korvane::AppLocalizations* current READ current NOTIFY changed)
    Q_PROPERTY(bool isRussian READ isRussian NOTIFY changed)
    Q_PROPERTY(QString localeName READ localeName NOTIFY changed)

public:
    explicit Localizations(std::shared_ptr<LocaleNotifier> notifier, QObject* parent = nullptr);

    // Where attachServices() finds the notifier (the service locator, in the application).
    void setNotifierLookup(std::function<std::shared_ptr<LocaleNotifier>()> lookup) { m_lookup = std::move(lookup); }
    // Follows the registered notifier from now on when there was none at creation.
    Q_INVOKABLE void attachServices();

    AppLocalizations* current() const { return m_current; }
    bool isRussian() const { return m_current->isRussian(); }
    QString localeName() const { return m_current->localeName(); }

Q_SIGNALS:
    void changed();

private:
    void reload();
    void follow();

    std::shared_ptr<LocaleNotifier> m_notifier;
    std::function<std::shared_ptr<LocaleNotifier>()> m_lookup;
    AppLocalizations* m_current = nullptr; // child of this
};

} // namespace korvane
