#pragma once

#include <QLocale>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace korvane {

// The forms of a counted text; `other` holds "%1" where the count goes.
struct CountedText {
    QString zero;
    QString one;
    std::optional<QString> two;
    QString other;
};

// 0 → zero-form, 1 → one-form, 2 → two-form when there is one, otherwise the other-form with the
// count written in the compact notation of `localeName`.
QString countedText(qint64 count, const CountedText& forms, const QString& localeName);

// Digits below 1000; above, the language's short form ("1.5K" / "1,5 тыс.").
QString compactNumber(qint64 count, const QString& localeName);

// Thrown by lookupAppLocalizations for a language the application has no texts for.
class UnsupportedLocaleError : public std::runtime_error {
public:
    explicit UnsupportedLocaleError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// The texts of one language. Screens keep their own English and Russian texts and pick one with
// `L10n.current.text(english, russian)` (reading `L10n.current` in a binding redraws the text when
// the language changes); the localization itself holds the texts shared between screens.
class AppLocalizations : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString localeName READ localeName CONSTANT)
    Q_PROPERTY(bool isRussian READ isRussian CONSTANT)

public:
    explicit AppLocalizations(QString localeName, QObject* parent = nullptr)
        : QObject(parent)
        , m_localeName(std::move(localeName))
    {
    }

    QString localeName() const { return m_localeName; }
    virtual bool isRussian() const { return false; }

    // The screen's text in this language: `russian` in the Russian localization, `english` otherwise.
    Q_INVOKABLE QString text(const QString& english, const QString& russian) const
    {
        return isRussian() ? russian : english;
    }

    // "no devices connected", "5 devices connected", …
    Q_INVOKABLE virtual QString hostSettingsConnectedDevicesCount(qint64 count) const = 0;

    // The language is English or Russian (deprecated codes already mapped by QLocale).
    static bool isSupported(const QLocale& locale);

private:
    QString m_localeName;
};

class AppLocalizationsEn final : public AppLocalizations {
    Q_OBJECT
public:
    explicit AppLocalizationsEn(QString localeName = QStringLiteral("en"), QObject* parent = nullptr)
        : AppLocalizations(std::move(localeName), parent)
    {
    }
    QString hostSettingsConnectedDevicesCount(qint64 count) const override;
};

class AppLocalizationsRu final : public AppLocalizations {
    Q_OBJECT
public:
    explicit AppLocalizationsRu(QString localeName = QStringLiteral("ru"), QObject* parent = nullptr)
        : AppLocalizations(std::move(localeName), parent)
    {
    }
    bool isRussian() const override { return true; }
    QString hostSettingsConnectedDevicesCount(qint64 count) const override;
};

// "en" → English, "ru" → Russian; any other language throws UnsupportedLocaleError.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale& locale);

} // namespace korvane
