/*
 * Holds the light and the dark colour tables and turns a row set into an AppColors value, blends
 * two such values, and maps one onto the toolkit's ColorScheme. A table column becomes an array of
 * QColor, and fromArray spreads that array over the named fields; toArray goes the other way, and
 * lerp uses both to work on colours by index. All of this rests on one shared order: palette rows,
 * toArray, fromArray and the field declarations must list the colours alike. Since each entry has
 * the same type, a swapped pair would compile and quietly exchange two colours.
 */
#include "app/common/theme/app_colors.h"

#include <cmath>

namespace korvane {

namespace {

    // Keeps the alpha byte, which the QColor constructor taking a QRgb would replace with opaque.
    // The translucent rows need it: 0x1A000000 is black at alpha 26/255, about 0.10.
    QColor argb(QRgb value) { return QColor::fromRgba(value); }

    constexpr QRgb white = 0xFFFFFFFF;

    // One row per colour, in declaration order: light value, dark value.
    constexpr std::array<std::array<QRgb, 2>, AppColors::count> palette = {{
        {0xFF0C2C4D, 0xFF0A84FF}, // 1 primary
        {white, white}, // 2 onPrimary
        {0xFFE8E8E8, 0xFF2C2C2E}, // 3 primaryContainer
        {0xFF333333, 0xFFE5E5EA}, // 4 onPrimaryContainer
        {0xFF263545, 0xFF64D2FF}, // 5 secondary
        {white, 0xFF1C1C1E}, // 6 onSecondary
        {0xFFEFEFEF, 0xFF3A3A3C}, // 7 secondaryContainer
        {0xFF404040, 0xFFE5E5EA}, // 8 onSecondaryContainer
        {0xFF282E36, 0xFF5E5CE6}, // 9 info
        {white, white}, // 10 onInfo
        {0xFFDDDDDD, 0xFF48484A}, // 11 infoContainer
        {0xFF444444, 0xFFE5E5EA}, // 12 onInfoContainer
        {0xFFF5F5F7, 0xFF1C1C1E}, // 13 surface
        {0xFF202020, 0xFFE5E5EA}, // 14 onSurface
        {white, 0xFF2C2C2E}, // 15 surfaceContainerHighest
        {0xFF202020, 0xFFAEAEB2}, // 16 onSurfaceVariant
        {0xFFBD0404, 0xFFFF453A}, // 17 error
        {white, white}, // 18 onError
        {0xFFE6E6E6, 0xFF3A2A2A}, // 19 errorContainer
        {0xFF6B0000, 0xFFFF453A}, // 20 onErrorContainer
        {0xFF03AA1F, 0xFF30D158}, // 21 success
        {white, 0xFF1C1C1E}, // 22 onSuccess
        {0xFFE2E2E2, 0xFF2A3A2A}, // 23 successContainer
        {0xFF0E3B20, 0xFF30D158}, // 24 onSuccessContainer
        {0xFFE79508, 0xFFFFD60A}, // 25 warning
        {white, 0xFF1C1C1E}, // 26 onWarning
        {0xFFEAEAEA, 0xFF3A3A2A}, // 27 warningContainer
        {0xFF5C3A00, 0xFFFFD60A}, // 28 onWarningContainer
        {0xFFD0D0D4, 0xFF38383A}, // 29 outlineVariant
        {0xFFBEBEC3, 0xFF636366}, // 30 outline
        {0xFFE0E0E0, 0xFF3A3A3C}, // 31 disabled
        {0xFF9A9A9A, 0xFF8E8E93}, // 32 onDisabled
        {0x1A000000, 0x40000000}, // 33 shadow
        {0x80000000, 0x80000000}, // 34 scrim
        {0x28FFFFFF, 0x2EFFFFFF}, // 35 card
        {0x28000000, 0x40FFFFFF}, // 36 cardBorder
    }};

    // Column 0 is light and column 1 is dark; the index is not checked, so no other value may be
    // passed.
    AppColors fromPalette(int column)
    {
        std::array<QColor, AppColors::count> colours;
        for (int i = 0; i < AppColors::count; ++i) {
            colours[i] = argb(palette[i][column]);
        }
        return AppColors::fromArray(colours);
    }

    // Undoes the sRGB transfer curve for one channel in 0..1, since luminance weights apply to
    // linear light only. Near black the curve is a straight line; above that it is a power: 0.5
    // gives (0.555 / 1.055)^2.4, about 0.21.
    double linearChannel(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

} // namespace

AppColors AppColors::light()
{
    // Built on the first call and copied out afterwards, so callers can change their copy without
    // touching the shared one.
    static const AppColors colours = fromPalette(0);
    return colours;
}

AppColors AppColors::dark()
{
    static const AppColors colours = fromPalette(1);
    return colours;
}

std::array<QColor, AppColors::count> AppColors::toArray() const
{
    // An entry left out here would still compile and leave an invalid QColor at the end of the
    // array. Equality and lerp go through this list, so a new colour has to be added here as well
    // as in fromArray, the palette and count.
    return {primary, onPrimary, primaryContainer, onPrimaryContainer, secondary, onSecondary, secondaryContainer,
        onSecondaryContainer, info, onInfo, infoContainer, onInfoContainer, surface, onSurface, surfaceContainerHighest,
        onSurfaceVariant, error, onError, errorContainer, onErrorContainer, success, onSuccess, successContainer,
        onSuccessContainer, warning, onWarning, warningContainer, onWarningContainer, outlineVariant, outline, disabled,
        onDisabled, shadow, scrim, card, cardBorder};
}

AppColors AppColors::fromArray(const std::array<QColor, count>& c)
{
    AppColors a;
    // Pointers into the local result, in array order, let the loop assign by index. With fewer
    // entries than count the rest would be null and the loop would write through them.
    QColor* fields[count] = {&a.primary, &a.onPrimary, &a.primaryContainer, &a.onPrimaryContainer, &a.secondary,
        &a.onSecondary, &a.secondaryContainer, &a.onSecondaryContainer, &a.info, &a.onInfo, &a.infoContainer,
        &a.onInfoContainer, &a.surface, &a.onSurface, &a.surfaceContainerHighest, &a.onSurfaceVariant, &a.error,
        &a.onError, &a.errorContainer, &a.onErrorContainer, &a.success, &a.onSuccess, &a.successContainer,
        &a.onSuccessContainer, &a.warning, &a.onWarning, &a.warningContainer, &a.onWarningContainer, &a.outlineVariant,
        &a.outline, &a.disabled, &a.onDisabled, &a.shadow, &a.scrim, &a.card, &a.cardBorder};
    for (int i = 0; i < count; ++i) {
        *fields[i] = c[i];
    }
    return a;
}

AppColors AppColors::lerp(const AppColors& from, const AppColors& to, double t)
{
    // The ends return the inputs untouched, so a finished blend equals its target exactly, without
    // rounding, and a t outside 0..1 cannot overshoot.
    if (t <= 0.0)
        return from;
    if (t >= 1.0)
        return to;
    const auto a = from.toArray();
    const auto b = to.toArray();
    std::array<QColor, count> mixed;
    for (int i = 0; i < count; ++i) {
        // Alpha is blended like the other channels, so translucent colours fade too. With t = 0.5
        // the shadow alpha goes from 26 to 64 by way of 45 (of 255).
        mixed[i] = QColor::fromRgbF(float(a[i].redF() + (b[i].redF() - a[i].redF()) * t),
            float(a[i].greenF() + (b[i].greenF() - a[i].greenF()) * t),
            float(a[i].blueF() + (b[i].blueF() - a[i].blueF()) * t),
            float(a[i].alphaF() + (b[i].alphaF() - a[i].alphaF()) * t));
    }
    return fromArray(mixed);
}

// Alpha is ignored, so a translucent colour is rated as if it were opaque. The three weights add
// up to 1, which makes white come out as 1.
double relativeLuminance(const QColor& colour)
{
    return 0.2126 * linearChannel(colour.redF()) + 0.7152 * linearChannel(colour.greenF())
        + 0.0722 * linearChannel(colour.blueF());
}

// Brightness is derived from onSurface rather than stored: the light value 0xFF202020 has a
// luminance of about 0.01 and the dark value 0xFFE5E5EA about 0.79, so 0.5 separates them clearly.
// Info, warning, disabled and card colours have no role in the scheme and are not carried over.
ColorScheme AppColors::toColorScheme() const
{
    ColorScheme s;
    // a light text colour means a dark scheme
    s.brightness = relativeLuminance(onSurface) > 0.5 ? ColorScheme::Brightness::Dark : ColorScheme::Brightness::Light;
    s.primary = primary;
    // Fixed here, as are onError and scrim below. The values match both palette columns, but an
    // edit to those palette rows does not reach the scheme.
    s.onPrimary = Qt::white;
    s.primaryContainer = primaryContainer;
    s.onPrimaryContainer = onPrimaryContainer;
    s.secondary = secondary;
    s.onSecondary = onSecondary;
    s.secondaryContainer = secondaryContainer;
    s.onSecondaryContainer = onSecondaryContainer;
    s.tertiary = success;
    s.onTertiary = onSuccess;
    s.tertiaryContainer = successContainer;
    s.onTertiaryContainer = onSuccessContainer;
    s.error = error;
    s.onError = Qt::white;
    s.errorContainer = errorContainer;
    s.onErrorContainer = onErrorContainer;
    s.surface = surface;
    s.onSurface = onSurface;
    s.surfaceContainerHighest = surfaceContainerHighest;
    s.onSurfaceVariant = onSurfaceVariant;
    s.outline = outline;
    s.outlineVariant = outlineVariant;
    s.shadow = shadow;
    s.scrim = argb(0x80000000);
    // The inverse roles swap surface and text, giving an element that stands out from the page the
    // same contrast in reverse.
    s.inverseSurface = onSurface;
    s.onInverseSurface = surface;
    s.inversePrimary = onPrimaryContainer;
    return s;
}

} // namespace korvane
