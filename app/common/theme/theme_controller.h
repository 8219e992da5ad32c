#pragma once

#include "app/common/theme/app_theme.h"
#include "app/common/theme/theme_notifier.h"

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>

#include <chrono>
#include <functional>
#include <memory>

namespace korvane {

class SystemColorScheme;

struct ThemeTimings {
    // switching between the light and the dark colours animates linearly over this time
    std::chrono::milliseconds change{200};
};

// The theme in effect for the views (QML singleton `Theme`): the light or the dark AppTheme as the
// theme notifier's mode and, for "system", the operating system ask. Views and the controls style
// read every colour and token from here, so a change redraws the open pages in place.
class ThemeController : public QObject {
    Q_OBJECT
    Q_PROPERTY(korvane::AppColors colors READ colors NOTIFY colorsChanged)
    Q_PROPERTY(korvane::TextTheme textTheme READ textTheme NOTIFY colorsChanged)
    Q_PROPERTY(korvane::AppSpacing spacing READ spacing CONSTANT)
    Q_PROPERTY(korvane::AppBorders borders READ borders CONSTANT)
    // the thin border as drawn: never narrower than one device pixel (a half-pixel line on a
    // screen of ratio 1 shows on two sides of a rectangle only)
    Q_PROPERTY(double thinBorderWidth READ thinBorderWidth CONSTANT)
    Q_PROPERTY(korvane::AppFixedColors fixedColors READ fixedColors CONSTANT)
    Q_PROPERTY(korvane::AppIcons icons READ icons CONSTANT)
    Q_PROPERTY(korvane::AppAnimation animation READ animation CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(bool isDark READ isDark NOTIFY brightnessChanged)
    Q_PROPERTY(QString themeMode READ themeMode NOTIFY brightnessChanged)

public:
    // Without a notifier the mode is "system"; without a system scheme, "system" means light.
    ThemeController(std::shared_ptr<ThemeNotifier> notifier, std::shared_ptr<SystemColorScheme> system,
        ThemeTimings timings = {}, QObject* parent = nullptr);

    void setTimings(ThemeTimings timings) { m_timings = timings; }

    // Where attachServices() finds the notifier (the service locator, in the application).
    void setNotifierLookup(std::function<std::shared_ptr<ThemeNotifier>()> lookup) { m_lookup = std::move(lookup); }
    // Follows the registered notifier from now on when there was none at creation (a view shown
    // before start-up registered it); the colours switch without animation.
    Q_INVOKABLE void attachServices();

    const AppColors& colors() const { return m_colors; }
    TextTheme textTheme() const { return m_theme->typography.toTextTheme(m_colors); }
    AppSpacing spacing() const { return m_theme->spacing; }
    AppBorders borders() const { return m_theme->borders; }
    double thinBorderWidth() const;
    AppFixedColors fixedColors() const { return m_theme->fixedColors; }
    AppIcons icons() const { return m_theme->icons; }
    AppAnimation animation() const { return m_theme->animation; }
    QString fontFamily() const { return m_theme->typography.fontFamily; }
    // the brightness being switched to (not the colours mid-animation)
    bool isDark() const { return m_theme == &AppTheme::dark(); }
    QString themeMode() const;
    const AppTheme& theme() const { return *m_theme; }
    bool isAnimating() const { return m_animation.state() == QAbstractAnimation::Running; }

    // `colour` with the opacity `alpha` (0..1) in place of its own.
    Q_INVOKABLE QColor withAlpha(const QColor& colour, double alpha) const;

    Q_INVOKABLE double getPopUpWidthScale(double windowWidth) const
    {
        return AppSpacing::getPopUpWidthScale(windowWidth);
    }

Q_SIGNALS:
    void colorsChanged();
    void brightnessChanged();

private:
    const AppTheme& wanted() const;
    void update();

    void follow(ThemeNotifier* notifier);

    std::shared_ptr<ThemeNotifier> m_notifier;
    std::function<std::shared_ptr<ThemeNotifier>()> m_lookup;
    std::shared_ptr<SystemColorScheme> m_system;
    ThemeTimings m_timings;
    const AppTheme* m_theme;
    AppColors m_colors;
    AppColors m_from;
    QVariantAnimation m_animation;
};

} // namespace korvane
