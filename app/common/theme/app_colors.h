#pragma once

#include <QColor>
#include <QMetaType>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <array>

namespace korvane {

// The colour scheme the toolkit theme is built from (the roles controls read).
struct ColorScheme {
    enum class Brightness { Light, Dark };
    Brightness brightness = Brightness::Light;
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface, surfaceContainerHighest, onSurfaceVariant;
    QColor outline, outlineVariant, shadow, scrim;
    QColor inverseSurface, onInverseSurface, inversePrimary;
};

// The application's palette: 36 colours, one value set for the light and one for the dark theme.
// Rows without a consumer are kept so that both themes stay complete and comparable.
struct AppColors {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QColor primary MEMBER primary)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary)
    Q_PROPERTY(QColor primaryContainer MEMBER primaryContainer)
    Q_PROPERTY(QColor onPrimaryContainer MEMBER onPrimaryContainer)
    Q_PROPERTY(QColor secondary MEMBER secondary)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary)
    Q_PROPERTY(QColor secondaryContainer MEMBER secondaryContainer)
    Q_PROPERTY(QColor onSecondaryContainer MEMBER onSecondaryContainer)
    Q_PROPERTY(QColor info MEMBER info)
    Q_PROPERTY(QColor onInfo MEMBER onInfo)
    Q_PROPERTY(QColor infoContainer MEMBER infoContainer)
    Q_PROPERTY(QColor onInfoContainer MEMBER onInfoContainer)
    Q_PROPERTY(QColor surface MEMBER surface)
    Q_PROPERTY(QColor onSurface MEMBER onSurface)
    Q_PROPERTY(QColor surfaceContainerHighest MEMBER surfaceContainerHighest)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant)
    Q_PROPERTY(QColor error MEMBER error)
    Q_PROPERTY(QColor onError MEMBER onError)
    Q_PROPERTY(QColor errorContainer MEMBER errorContainer)
    Q_PROPERTY(QColor onErrorContainer MEMBER onErrorContainer)
    Q_PROPERTY(QColor success MEMBER success)
    Q_PROPERTY(QColor onSuccess MEMBER onSuccess)
    Q_PROPERTY(QColor successContainer MEMBER successContainer)
    Q_PROPERTY(QColor onSuccessContainer MEMBER onSuccessContainer)
    Q_PROPERTY(QColor warning MEMBER warning)
    Q_PROPERTY(QColor onWarning MEMBER onWarning)
    Q_PROPERTY(QColor warningContainer MEMBER warningContainer)
    Q_PROPERTY(QColor onWarningContainer MEMBER onWarningContainer)
    Q_PROPERTY(QColor outlineVariant MEMBER outlineVariant)
    Q_PROPERTY(QColor outline MEMBER outline)
    Q_PROPERTY(QColor disabled MEMBER disabled)
    Q_PROPERTY(QColor onDisabled MEMBER onDisabled)
    Q_PROPERTY(QColor shadow MEMBER shadow)
    Q_PROPERTY(QColor scrim MEMBER scrim)
    Q_PROPERTY(QColor card MEMBER card)
    Q_PROPERTY(QColor cardBorder MEMBER cardBorder)

public:
    QColor primary; // 1: accent of icons, progress indicators, filled buttons, check marks
    QColor onPrimary; // 2
    QColor primaryContainer; // 3
    QColor onPrimaryContainer; // 4: also the inverse primary
    QColor secondary; // 5: also the focused border of input fields
    QColor onSecondary; // 6
    QColor secondaryContainer; // 7: readings sections, bound-sensor rows
    QColor onSecondaryContainer; // 8
    QColor info; // 9
    QColor onInfo; // 10
    QColor infoContainer; // 11
    QColor onInfoContainer; // 12
    QColor surface; // 13: page background, input fills, raised buttons, snack bars, chips
    QColor onSurface; // 14: every text style, app-bar content
    QColor surfaceContainerHighest; // 15
    QColor onSurfaceVariant; // 16
    QColor error; // 17
    QColor onError; // 18
    QColor errorContainer; // 19
    QColor onErrorContainer; // 20
    QColor success; // 21: also the scheme's tertiary
    QColor onSuccess; // 22
    QColor successContainer; // 23
    QColor onSuccessContainer; // 24
    QColor warning; // 25
    QColor onWarning; // 26
    QColor warningContainer; // 27
    QColor onWarningContainer; // 28
    QColor outlineVariant; // 29: also dividers
    QColor outline; // 30: border of input fields
    QColor disabled; // 31
    QColor onDisabled; // 32
    QColor shadow; // 33
    QColor scrim; // 34
    QColor card; // 35: card and app-bar background
    QColor cardBorder; // 36

    static constexpr int count = 36;

    static AppColors light();
    static AppColors dark();

    // The colours in declaration order.
    std::array<QColor, count> toArray() const;
    static AppColors fromArray(const std::array<QColor, count>& colours);

    // Every colour moved the fraction `t` (0..1) from `from` towards `to`, channel by channel.
    static AppColors lerp(const AppColors& from, const AppColors& to, double t);

    ColorScheme toColorScheme() const;

    bool operator==(const AppColors& other) const { return toArray() == other.toArray(); }
};

// WCAG relative luminance of an opaque colour, 0 (black) .. 1 (white).
double relativeLuminance(const QColor& colour);

} // namespace korvane

Q_DECLARE_METATYPE(korvane::AppColors)
