/*
 * Holds the current theme mode in memory and mirrors it to the preference cache as a short name.
 * The constructor turns the stored name into a mode. A later choice by name goes through
 * chooseThemeMode to setThemeMode, which changes the member, awaits the write and then emits
 * changed.
 */
#include "app/common/theme/theme_notifier.h"

#include "platform/preferences/shared_preferences_with_cache.h"

#include <QPointer>

namespace korvane {

ThemeNotifier::ThemeNotifier(std::shared_ptr<SharedPreferencesWithCache> cache, QObject* parent)
    : QObject(parent)
    , m_cache(std::move(cache))
{
    if (m_cache) {
        m_mode = modeFromName(m_cache->getString(preferenceKey).value_or(QString()));
    }
}

QString ThemeNotifier::modeName(Mode mode)
{
    switch (mode) {
    case Mode::Light:
        return QStringLiteral("light");
    case Mode::Dark:
        return QStringLiteral("dark");
    case Mode::System:
        break;
    }
    return QStringLiteral("system");
}

ThemeNotifier::Mode ThemeNotifier::modeFromName(const QString& name)
{
    if (name == QLatin1String("light"))
        return Mode::Light;
    if (name == QLatin1String("dark"))
        return Mode::Dark;
    return Mode::System;
}

QCoro::Task<> ThemeNotifier::setThemeMode(Mode mode)
{
    if (mode == m_mode) {
        co_return;
    }
    m_mode = mode;
    // The notifier can be destroyed while the write is suspended, so the signal goes through a
    // guarded pointer.
    QPointer<ThemeNotifier> self(this);
    // The local shared pointer keeps the cache alive across the await. Without a cache the mode
    // still changes and changed is still emitted.
    if (auto cache = m_cache) {
        bool written = false;
        try {
            written = co_await cache->setString(preferenceKey, modeName(mode));
        } catch (const std::exception& error) {
            qWarning("Storing the theme mode failed: %s", error.what());
        }
        if (!written) {
            qWarning("The theme mode could not be stored; it applies until the application ends");
        }
    }
    if (self) {
        Q_EMIT self->changed();
    }
}

void ThemeNotifier::chooseThemeMode(const QString& name)
{
    // Checked here because modeFromName would turn an unknown name such as "blue" into System.
    if (name != QLatin1String("light") && name != QLatin1String("dark") && name != QLatin1String("system")) {
        qWarning("Unknown theme mode %s", qPrintable(name));
        return;
    }
    setThemeMode(modeFromName(name));
}

} // namespace korvane
