/*
 * Chooses between the two shared AppTheme instances and moves the visible colours from one to the
 * other. Changes in the notifier or the system scheme both end in update(), which picks the target
 * through wanted() and either jumps or starts the animation. m_theme is the target at once, while
 * m_colors holds what is shown and trails behind it.
 */
#include "app/common/theme/theme_controller.h"

#include "app/common/theme/system_color_scheme.h"

#include <QGuiApplication>

#include <algorithm>

namespace korvane {

ThemeController::ThemeController(std::shared_ptr<ThemeNotifier> notifier, std::shared_ptr<SystemColorScheme> system,
    ThemeTimings timings, QObject* parent)
    : QObject(parent)
    , m_notifier(std::move(notifier))
    , m_system(std::move(system))
    , m_timings(timings)
{
    // Set directly rather than through update(), so the first colours appear without animation or
    // signals.
    m_theme = &wanted();
    m_colors = m_theme->colors;
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setEasingCurve(QEasingCurve::Linear);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_colors = AppColors::lerp(m_from, m_theme->colors, value.toDouble());
        Q_EMIT colorsChanged();
    });
    follow(m_notifier.get());
    if (m_system) {
        connect(m_system.get(), &SystemColorScheme::changed, this, &ThemeController::update);
    }
}

void ThemeController::follow(ThemeNotifier* notifier)
{
    if (notifier != nullptr) {
        connect(notifier, &ThemeNotifier::changed, this, &ThemeController::update);
    }
}

void ThemeController::attachServices()
{
    // Does nothing once a notifier is held. If the lookup finds none, a later call can try again.
    if (m_notifier || !m_lookup) {
        return;
    }
    m_notifier = m_lookup();
    if (!m_notifier) {
        return;
    }
    follow(m_notifier.get());
    const auto timings = m_timings;
    // A zero duration makes update() jump to the new colours; the configured timings are restored
    // right after.
    m_timings.change = std::chrono::milliseconds(0);
    update();
    m_timings = timings;
}

QString ThemeController::themeMode() const
{
    return ThemeNotifier::modeName(m_notifier ? m_notifier->themeMode() : ThemeNotifier::Mode::System);
}

const AppTheme& ThemeController::wanted() const
{
    const auto mode = m_notifier ? m_notifier->themeMode() : ThemeNotifier::Mode::System;
    switch (mode) {
    case ThemeNotifier::Mode::Light:
        return AppTheme::light();
    case ThemeNotifier::Mode::Dark:
        return AppTheme::dark();
    case ThemeNotifier::Mode::System:
        break;
    }
    return m_system && m_system->isDark() ? AppTheme::dark() : AppTheme::light();
}

void ThemeController::update()
{
    const AppTheme& next = wanted();
    // Compares addresses, which works because wanted() returns only the two static themes.
    const bool switched = &next != m_theme;
    m_theme = &next;
    if (switched) {
        // start() has no effect on a running animation, so it is stopped first. Starting from
        // m_colors avoids a jump: a switch back halfway through begins at the half-blended colours
        // and takes the full duration again.
        m_animation.stop();
        m_from = m_colors;
        if (m_timings.change.count() <= 0) {
            m_colors = m_theme->colors;
            Q_EMIT colorsChanged();
        } else {
            m_animation.setDuration(int(m_timings.change.count()));
            m_animation.start();
        }
    }
    // the mode's name changes even when the colours stay (light → system on a light system)
    Q_EMIT brightnessChanged();
}

QColor ThemeController::withAlpha(const QColor& colour, double alpha) const
{
    QColor result = colour;
    result.setAlphaF(static_cast<float>(alpha));
    return result;
}

double ThemeController::thinBorderWidth() const
{
    const double ratio = qApp != nullptr ? qApp->devicePixelRatio() : 1.0;
    // At ratio 1 this gives max(0.5, 1) = 1, and at ratio 2 it gives 0.5. From there on thinWidth
    // decides: at ratio 3, one device pixel is only 0.33. Ratios below 1 count as 1.
    return std::max(m_theme->borders.thinWidth, 1.0 / std::max(ratio, 1.0));
}

} // namespace korvane
