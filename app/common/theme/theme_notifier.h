#pragma once

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace korvane {

class SharedPreferencesWithCache;

// Holds the user's theme choice and keeps it in the preference "app_theme_mode".
class ThemeNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(Mode themeMode READ themeMode NOTIFY changed)
    Q_PROPERTY(QString themeModeName READ themeModeName NOTIFY changed)

public:
    enum class Mode { System, Light, Dark };
    Q_ENUM(Mode)

    static inline const QString preferenceKey = QStringLiteral("app_theme_mode");

    // Reads the stored mode at once: "light", "dark", anything else or nothing → system.
    explicit ThemeNotifier(std::shared_ptr<SharedPreferencesWithCache> cache, QObject* parent = nullptr);

    Mode themeMode() const { return m_mode; }
    QString themeModeName() const { return modeName(m_mode); }

    // An equal mode does nothing. Otherwise the mode becomes current, is written, and listeners are
    // told once the write has ended; a failed write keeps the new mode for this run.
    QCoro::Task<> setThemeMode(Mode mode);

    // For views: starts setThemeMode without waiting; an unknown name is ignored.
    Q_INVOKABLE void chooseThemeMode(const QString& name);

    static QString modeName(Mode mode);
    static Mode modeFromName(const QString& name);

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<SharedPreferencesWithCache> m_cache;
    Mode m_mode = Mode::System;
};

} // namespace korvane
