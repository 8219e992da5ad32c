/*
 * Derives fonts, text styles and pop-up widths from the theme's tokens and owns the two AppTheme
 * instances. A text theme is computed afresh from typography and a set of colours, so it can also
 * be made for colours in mid-blend.
 */
#include "app/common/theme/app_theme.h"

namespace korvane {

QFont TextStyle::font() const
{
    QFont f(family);
    // Pixel sizes are whole and must be positive, hence the rounding and the floor of 1: 14 × 0.86
    // = 12.04 becomes 12. Line height and colour have no place in QFont, so users of the style
    // apply them separately.
    f.setPixelSize(qMax(1, qRound(size)));
    f.setWeight(QFont::Weight(weight));
    f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

QList<TextStyle> TextTheme::all() const
{
    return {displayLarge, displayMedium, displaySmall, headlineLarge, headlineMedium, headlineSmall, titleLarge,
        titleMedium, titleSmall, bodyLarge, bodyMedium, bodySmall, labelLarge, labelMedium, labelSmall};
}

TextTheme AppTypography::toTextTheme(const AppColors& colors) const
{
    auto style = [&](double factor, int weight, double letterSpacing, double lineHeight) {
        TextStyle s;
        s.family = fontFamily;
        // Factors are relative to baseSize, so titleLarge is 14 × 1.5 × 1.0 = 21 by default.
        s.size = baseSize * factor * scale;
        s.weight = weight;
        s.letterSpacing = letterSpacing;
        s.lineHeight = lineHeight;
        s.color = colors.onSurface;
        return s;
    };
    TextTheme t;
    t.displayLarge = style(4.07, 400, -0.25, 1.12);
    t.displayMedium = style(3.21, 400, 0, 1.16);
    t.displaySmall = style(2.57, 400, 0, 1.22);
    t.headlineLarge = style(2.29, 500, 0, 1.25);
    t.headlineMedium = style(2.0, 500, 0, 1.28);
    t.headlineSmall = style(1.71, 500, 0, 1.33);
    t.titleLarge = style(1.5, 600, 0, 1.27);
    t.titleMedium = style(1.14, 600, 0.15, 1.5);
    t.titleSmall = style(1.0, 500, 0.1, 1.5);
    t.bodyLarge = style(1.14, 400, 0.5, 1.5);
    t.bodyMedium = style(1.0, 400, 0.25, 1.43);
    t.bodySmall = style(0.86, 400, 0.4, 1.33);
    t.labelLarge = style(1.0, 600, 0.1, 1.43);
    t.labelMedium = style(0.86, 500, 0.5, 1.33);
    t.labelSmall = style(0.79, 500, 0.5, 1.45);
    return t;
}

double AppSpacing::getPopUpWidthScale(double windowWidth)
{
    // The width is not monotonic across the limits: 599 gives 539.1 but 600 gives 420. The factors
    // are written out here, so editing popUpWidthFactors does not change them.
    if (windowWidth < 600)
        return 0.9 * windowWidth;
    if (windowWidth >= 1200)
        return 0.5 * windowWidth;
    return 0.7 * windowWidth;
}

const AppTheme& AppTheme::light()
{
    // A single instance with a lasting address: ThemeController keeps a pointer to it and compares
    // addresses to tell the themes apart. Empty braces take the members' defaults.
    static const AppTheme theme{AppColors::light(), {}, {}, {}, {}, {}, {}};
    return theme;
}

const AppTheme& AppTheme::dark()
{
    static const AppTheme theme{AppColors::dark(), {}, {}, {}, {}, {}, {}};
    return theme;
}

} // namespace korvane
