/*
 * Swaps the one application-wide Qt translator when the language changes. use() returns early if
 * the language is already in effect; otherwise it removes the old catalogue, falls back to English
 * and only then tries to load the new one. The state lives in a function-local static that
 * languageInUse() also reads.
 */
#include "app/l10n/toolkit_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace korvane {

namespace {

    struct InstalledCatalogue {
        std::unique_ptr<QTranslator> translator;
        QString language = QStringLiteral("en");
    };

    InstalledCatalogue& installed()
    {
        static InstalledCatalogue catalogue;
        return catalogue;
    }

} // namespace

bool ToolkitTranslations::use(const QLocale& locale, const QString& folder)
{
    InstalledCatalogue& current = installed();
    const QString language = QLocale::languageToCode(locale.language());
    if (language == current.language) {
        return true;
    }
    if (current.translator) {
        QCoreApplication::removeTranslator(current.translator.get());
        current.translator.reset();
    }
    // Recorded before loading, so after a failed load languageInUse() reports "en" and a repeated
    // call for that language tries again.
    current.language = QStringLiteral("en");
    if (locale.language() == QLocale::English) {
        return true;
    }
    auto translator = std::make_unique<QTranslator>();
    const QString where = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    if (!translator->load(QLocale(locale.language()), QStringLiteral("qt"), QStringLiteral("_"), where)) {
        qWarning("Qt's own texts stay in English: no translation catalogue for \"%s\" in %s", qPrintable(language),
            qPrintable(where));
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    // installTranslator() does not take ownership, so the static must keep the translator alive
    // while it is installed.
    current.translator = std::move(translator);
    current.language = language;
    return true;
}

QString ToolkitTranslations::languageInUse() { return installed().language; }

} // namespace korvane
