#pragma once

#include "app/common/theme/app_colors.h"

#include <QEasingCurve>
#include <QFont>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace korvane {

// One text style: Roboto, in the on-surface colour; size in logical pixels.
struct TextStyle {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(double size MEMBER size)
    Q_PROPERTY(int weight MEMBER weight)
    Q_PROPERTY(double letterSpacing MEMBER letterSpacing)
    Q_PROPERTY(double lineHeight MEMBER lineHeight)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(QFont font READ font)

public:
    QString family;
    double size = 14;
    int weight = 400;
    double letterSpacing = 0;
    double lineHeight = 1.0; // multiple of the size
    QColor color;

    QFont font() const;
    bool operator==(const TextStyle&) const = default;
};

// The 15 text styles of the application.
struct TextTheme {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(korvane::TextStyle displayLarge MEMBER displayLarge)
    Q_PROPERTY(korvane::TextStyle displayMedium MEMBER displayMedium)
    Q_PROPERTY(korvane::TextStyle displaySmall MEMBER displaySmall)
    Q_PROPERTY(korvane::TextStyle headlineLarge MEMBER headlineLarge)
    Q_PROPERTY(korvane::TextStyle headlineMedium MEMBER headlineMedium)
    Q_PROPERTY(korvane::TextStyle headlineSmall MEMBER headlineSmall)
    Q_PROPERTY(korvane::TextStyle titleLarge MEMBER titleLarge)
    Q_PROPERTY(korvane::TextStyle titleMedium MEMBER titleMedium)
    Q_PROPERTY(korvane::TextStyle titleSmall MEMBER titleSmall)
    Q_PROPERTY(korvane::TextStyle bodyLarge MEMBER bodyLarge)
    Q_PROPERTY(korvane::TextStyle bodyMedium MEMBER bodyMedium)
    Q_PROPERTY(korvane::TextStyle bodySmall MEMBER bodySmall)
    Q_PROPERTY(korvane::TextStyle labelLarge MEMBER labelLarge)
    Q_PROPERTY(korvane::TextStyle labelMedium MEMBER labelMedium)
    Q_PROPERTY(korvane::TextStyle labelSmall MEMBER labelSmall)

public:
    TextStyle displayLarge, displayMedium, displaySmall;
    TextStyle headlineLarge, headlineMedium, headlineSmall;
    TextStyle titleLarge, titleMedium, titleSmall;
    TextStyle bodyLarge, bodyMedium, bodySmall;
    TextStyle labelLarge, labelMedium, labelSmall;

    QList<TextStyle> all() const;
    bool operator==(const TextTheme&) const = default;
};

struct AppTypography {
    QString fontFamily = QStringLiteral("Roboto");
    double scale = 1.0;
    double baseSize = 14;

    TextTheme toTextTheme(const AppColors& colors) const;
};

struct AppSpacing {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(double xxs MEMBER xxs CONSTANT)
    Q_PROPERTY(double xs MEMBER xs CONSTANT)
    Q_PROPERTY(double sm MEMBER sm CONSTANT)
    Q_PROPERTY(double md MEMBER md CONSTANT)
    Q_PROPERTY(double lg MEMBER lg CONSTANT)
    Q_PROPERTY(double xl MEMBER xl CONSTANT)
    Q_PROPERTY(QList<double> horizontalPaddings MEMBER horizontalPaddings CONSTANT)
    Q_PROPERTY(QList<double> verticalPaddings MEMBER verticalPaddings CONSTANT)
    Q_PROPERTY(QList<double> popUpWidthFactors MEMBER popUpWidthFactors CONSTANT)
    Q_PROPERTY(QList<double> popUpHeightFactors MEMBER popUpHeightFactors CONSTANT)

public:
    double xxs = 2, xs = 6, sm = 10, md = 12, lg = 16, xl = 24;
    // responsive paddings and pop-up factors, narrow to wide
    QList<double> horizontalPaddings{16, 24, 32};
    QList<double> verticalPaddings{16, 24, 32};
    QList<double> popUpWidthFactors{0.9, 0.7, 0.5};
    QList<double> popUpHeightFactors{0.8, 0.6, 0.5};

    // The width of a pop-up in a window `windowWidth` wide (a length, not a factor):
    // below 600 → 0.9 × w, from 1200 on → 0.5 × w, otherwise 0.7 × w.
    static double getPopUpWidthScale(double windowWidth);
};

struct AppBorders {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(double radius MEMBER radius CONSTANT)
    Q_PROPERTY(double smallRadius MEMBER smallRadius CONSTANT)
    Q_PROPERTY(double largeRadius MEMBER largeRadius CONSTANT)
    Q_PROPERTY(double extraLargeRadius MEMBER extraLargeRadius CONSTANT)
    Q_PROPERTY(double thinWidth MEMBER thinWidth CONSTANT)
    Q_PROPERTY(double width MEMBER width CONSTANT)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)

public:
    double radius = 16;
    double smallRadius = 8; // smallBorderRadius: all four corners
    double largeRadius = 24;
    double extraLargeRadius = 36;
    double thinWidth = 0.5;
    double width = 1.0;
    QColor color = QColor::fromRgba(0xFFB4B4B4);
};

// Colours that stay the same in the light and the dark theme: the start-up error screen (shown
// outside the user's theme), the QR code's own black on white, the intro's page dots, and none.
struct AppFixedColors {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QColor transparent MEMBER transparent CONSTANT)
    Q_PROPERTY(QColor startupBackground MEMBER startupBackground CONSTANT)
    Q_PROPERTY(QColor startupText MEMBER startupText CONSTANT)
    Q_PROPERTY(QColor startupError MEMBER startupError CONSTANT)
    Q_PROPERTY(QColor onStartupError MEMBER onStartupError CONSTANT)
    Q_PROPERTY(QColor qrBackground MEMBER qrBackground CONSTANT)
    Q_PROPERTY(QColor qrForeground MEMBER qrForeground CONSTANT)
    Q_PROPERTY(QColor pageDot MEMBER pageDot CONSTANT)

public:
    QColor transparent = QColor(Qt::transparent);
    QColor startupBackground = QColor::fromRgba(0xFFFFFFFF); // the start-up failure screen's page
    QColor startupText = QColor::fromRgba(0xDD000000);
    QColor startupError = QColor::fromRgba(0xFFF44336); // the start-up failure screen's bar
    QColor onStartupError = QColor::fromRgba(0xFFFFFFFF);
    QColor qrBackground = QColor::fromRgba(0xFFFFFFFF);
    QColor qrForeground = QColor::fromRgba(0xFF000000); // the code itself and the shade over it while pressed
    QColor pageDot = QColor::fromRgba(0xFF9E9E9E); // a page dot of the intro other than the current one
};

struct AppIcons {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(double xs MEMBER xs CONSTANT)
    Q_PROPERTY(double sm MEMBER sm CONSTANT)
    Q_PROPERTY(double md MEMBER md CONSTANT)
    Q_PROPERTY(double lg MEMBER lg CONSTANT)
    Q_PROPERTY(double xl MEMBER xl CONSTANT)
    Q_PROPERTY(QString fontFamily MEMBER fontFamily CONSTANT)

public:
    double xs = 8, sm = 12, md = 16, lg = 36, xl = 100;
    // icons are glyphs of the embedded icon font, named by their ligature ("settings", "error")
    QString fontFamily = QStringLiteral("Material Icons");
};

struct AppAnimation {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(int fast MEMBER fast CONSTANT)
    Q_PROPERTY(int medium MEMBER medium CONSTANT)
    Q_PROPERTY(int slow MEMBER slow CONSTANT)
    Q_PROPERTY(int easeInOut MEMBER easeInOut CONSTANT)
    Q_PROPERTY(int decelerate MEMBER decelerate CONSTANT)
    Q_PROPERTY(int easeIn MEMBER easeIn CONSTANT)
    Q_PROPERTY(int easeOut MEMBER easeOut CONSTANT)

public:
    // milliseconds
    int fast = 150, medium = 300, slow = 500;
    // QEasingCurve types, usable as QML `easing.type`
    int easeInOut = QEasingCurve::InOutCubic;
    int decelerate = QEasingCurve::OutQuad;
    int easeIn = QEasingCurve::InQuad;
    int easeOut = QEasingCurve::OutCubic;
};

// The application's theme extension; the light and the dark theme differ only in their colours.
struct AppTheme {
    AppColors colors;
    AppSpacing spacing;
    AppTypography typography;
    AppBorders borders;
    AppFixedColors fixedColors;
    AppIcons icons;
    AppAnimation animation;

    static const AppTheme& light();
    static const AppTheme& dark();

    TextTheme textTheme() const { return typography.toTextTheme(colors); }
};

} // namespace korvane

Q_DECLARE_METATYPE(korvane::TextStyle)
Q_DECLARE_METATYPE(korvane::TextTheme)
Q_DECLARE_METATYPE(korvane::AppSpacing)
Q_DECLARE_METATYPE(korvane::AppBorders)
Q_DECLARE_METATYPE(korvane::AppFixedColors)
Q_DECLARE_METATYPE(korvane::AppIcons)
Q_DECLARE_METATYPE(korvane::AppAnimation)
