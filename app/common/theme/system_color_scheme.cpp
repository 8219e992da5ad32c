/*
 * Reads the system's light or dark preference once at construction, then again on application
 * palette and theme events, and signals only when the answer differs. The application object
 * should exist first: without it no event filter is installed and the first reading stays.
 */
#include "app/common/theme/system_color_scheme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QSettings>

namespace korvane {

PlatformColorScheme::PlatformColorScheme(QObject* parent)
    : SystemColorScheme(parent)
    , m_dark(readIsDark())
{
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->installEventFilter(this);
    }
}

bool PlatformColorScheme::readIsDark()
{
#ifdef Q_OS_WIN
    const QSettings personalize(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QSettings::NativeFormat);
    const QVariant value = personalize.value(QStringLiteral("AppsUseLightTheme"));
    if (value.isValid()) {
        return value.toInt() == 0;
    }
#endif
    // Reached when the setting is absent or on other platforms. The palette needs a GUI
    // application; without one the answer is light.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    return window.lightnessF() < 0.5;
}

bool PlatformColorScheme::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QCoreApplication::instance()
        && (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange)) {
        const bool dark = readIsDark();
        if (dark != m_dark) {
            // Stored before the signal, so that slots calling isDark() see the new value.
            m_dark = dark;
            Q_EMIT changed();
        }
    }
    // The event is only observed; returning true would keep it from the application.
    return false;
}

} // namespace korvane
