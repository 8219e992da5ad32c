#pragma once

#include <QLocale>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace korvane {

class SharedPreferencesWithCache;

// Holds the user's language (language only, no territory) and keeps its code in "app_locale".
class LocaleNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY changed)

public:
    static inline const QString preferenceKey = QStringLiteral("app_locale");

    // Reads the stored code at once: "en" → English, "ru" → Russian, anything else or nothing → Russian.
    explicit LocaleNotifier(std::shared_ptr<SharedPreferencesWithCache> cache, QObject* parent = nullptr);

    const QLocale& locale() const { return m_locale; }
    QString languageCode() const { return languageCodeOf(m_locale); }

    // An equal locale does nothing. Otherwise it becomes current, its language code is written, and
    // listeners are told once the write has ended; a failed write keeps the new locale for this run.
    QCoro::Task<> setLocale(QLocale locale);

    // For views: starts setLocale with the language of `code` without waiting; an unsupported
    // code is ignored.
    Q_INVOKABLE void chooseLanguage(const QString& code);

    static QString languageCodeOf(const QLocale& locale);

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<SharedPreferencesWithCache> m_cache;
    QLocale m_locale{QLocale::Russian};
};

} // namespace korvane
