/*
 * Builds the light and dark colour tables and does the colour arithmetic that keeps text legible
 * on them. The schemes are plain literals, and a partly filled one can be passed through
 * completed() to fill certain unset surface roles. Contrast is measured by flattening translucent
 * colours, turning them into linear-light luminance and comparing the two. readableOn() builds on
 * that measure, using blend() to move a colour towards black or white until it passes. Nothing
 * here keeps state, so calls can come in any order.
 */
#include "core/theme/color_scheme.h"

#include <algorithm>
#include <cmath>

namespace zv {

namespace {
// Takes 0xAARRGGBB and keeps the alpha byte, which the QColor(QRgb) constructor would ignore.
QColor argb(QRgb value)
{
    return QColor::fromRgba(value);
}

// Undoes the sRGB transfer curve, mapping 0..255 to linear light in 0..1. Values up to 10 (10/255
// = 0.039) take the straight segment near black, and 11 (0.043) is the first on the power curve.
double schemeChannel(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights sum to 1, so black gives 0 and white gives 1. Alpha is ignored, so flatten a
// translucent colour first.
double schemeLuminance(const QColor &c)
{
    return 0.2126 * schemeChannel(c.red()) + 0.7152 * schemeChannel(c.green()) + 0.0722 * schemeChannel(c.blue());
}

// The result is opaque and the alpha of `under` is not read. Black at alpha 128 over white gives
// 255 * (1 - 0.502), rounded to 127 per channel.
QColor schemeOver(const QColor &top, const QColor &under)
{
    const double a = top.alphaF();
    const auto mix = [a](int t, int u) { return int(std::lround(t * a + u * (1 - a))); };
    return QColor(mix(top.red(), under.red()), mix(top.green(), under.green()), mix(top.blue(), under.blue()));
}
} // namespace

ColorScheme ColorScheme::light()
{
    ColorScheme s;
    s.isDark = false;
    s.primary = argb(0xFFFBA205);
    // Dark brown, not white: white on this amber reads at about 2:1.
    s.onPrimary = argb(0xFF3D1E00);
    s.primaryContainer = argb(0xFFFFE0A0);
    s.onPrimaryContainer = argb(0xFF3D1E00);
    s.secondary = argb(0xFF7C5C1E);
    s.onSecondary = argb(0xFFFFFFFF);
    s.secondaryContainer = argb(0xFFFFDEA0);
    s.onSecondaryContainer = argb(0xFF271900);
    s.tertiary = argb(0xFFB5622A);
    s.onTertiary = argb(0xFFFFFFFF);
    s.tertiaryContainer = argb(0xFFFFDCC4);
    s.onTertiaryContainer = argb(0xFF3E1400);
    s.error = argb(0xFFBA1A1A);
    s.onError = argb(0xFFFFFFFF);
    s.errorContainer = argb(0xFFFFDAD6);
    s.onErrorContainer = argb(0xFF410002);
    s.surface = argb(0xFFFFF8EE);
    s.onSurface = argb(0xFF1E1400);
    // The container steps darken from Lowest to Highest here, while in the dark scheme they
    // lighten.
    s.surfaceContainerLowest = argb(0xFFFFFFFF);
    s.surfaceContainerLow = argb(0xFFFDF5E8);
    s.surfaceContainer = argb(0xFFF9EFD8);
    s.surfaceContainerHigh = argb(0xFFF4E8CE);
    s.surfaceContainerHighest = argb(0xFFEEE0C4);
    s.onSurfaceVariant = argb(0xFF4E3F2C);
    s.outline = argb(0xFF9D7B4A);
    s.outlineVariant = argb(0xFFD8C4A0);
    s.shadow = argb(0xFF1A0A00);
    s.scrim = argb(0xFF1A0A00);
    s.inverseSurface = argb(0xFF352C1B);
    s.onInverseSurface = argb(0xFFFBF0E0);
    s.inversePrimary = argb(0xFFFFCC5C);
    // Repeats the primary literal, so a change to primary has to be made here too.
    s.surfaceTint = argb(0xFFFBA205);
    return s;
}

ColorScheme ColorScheme::dark()
{
    ColorScheme s;
    s.isDark = true;
    s.primary = argb(0xFFFFB930);
    s.onPrimary = argb(0xFF1C0900);
    s.primaryContainer = argb(0xFF3D2800);
    s.onPrimaryContainer = argb(0xFFFFD98A);
    s.secondary = argb(0xFFCEA85C);
    s.onSecondary = argb(0xFF1E1000);
    s.secondaryContainer = argb(0xFF302000);
    s.onSecondaryContainer = argb(0xFFEDD090);
    s.tertiary = argb(0xFFD98870);
    s.onTertiary = argb(0xFF2A1000);
    s.tertiaryContainer = argb(0xFF461E00);
    s.onTertiaryContainer = argb(0xFFFFCDB0);
    s.error = argb(0xFFFFB4AB);
    s.onError = argb(0xFF690005);
    s.errorContainer = argb(0xFF93000A);
    s.onErrorContainer = argb(0xFFFFDAD6);
    s.surface = argb(0xFF131109);
    s.onSurface = argb(0xFFEDE0CB);
    s.surfaceContainerLowest = argb(0xFF0D0B07);
    s.surfaceContainerLow = argb(0xFF1C1A12);
    s.surfaceContainer = argb(0xFF242118);
    s.surfaceContainerHigh = argb(0xFF2D2A20);
    s.surfaceContainerHighest = argb(0xFF383429);
    s.onSurfaceVariant = argb(0xFFB8A888);
    s.outline = argb(0xFF7A6A52);
    s.outlineVariant = argb(0xFF38312A);
    s.shadow = argb(0xFF000000);
    s.scrim = argb(0xFF000000);
    s.inverseSurface = argb(0xFFEDE0CB);
    s.onInverseSurface = argb(0xFF332A1C);
    s.inversePrimary = argb(0xFF7A5000);
    s.surfaceTint = argb(0xFFFFB930);
    return s;
}

// Returns a filled copy and leaves this scheme untouched. Only invalid (never set) colours are
// replaced, so a fallback is itself invalid if surface or onSurface was not set.
ColorScheme ColorScheme::completed() const
{
    ColorScheme s = *this;
    for (QColor *role : {&s.surfaceContainerLowest, &s.surfaceContainerLow, &s.surfaceContainer,
                         &s.surfaceContainerHigh, &s.surfaceContainerHighest}) {
        if (!role->isValid())
            *role = s.surface;
    }
    if (!s.onSurfaceVariant.isValid())
        s.onSurfaceVariant = s.onSurface;
    return s;
}

// Ranges from 1 for equal luminance to 21 for black on white (1.05 / 0.05). A translucent
// background is first laid over white, then a translucent foreground over that result.
double contrastRatio(const QColor &foreground, const QColor &background)
{
    const QColor under = background.alpha() == 255 ? background : schemeOver(background, Qt::white);
    const QColor top = foreground.alpha() == 255 ? foreground : schemeOver(foreground, under);
    const double a = schemeLuminance(top);
    const double b = schemeLuminance(under);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// A colour that already passes comes back unchanged, alpha included; an adjusted one is opaque.
QColor readableOn(const QColor &color, const QColor &background, double minimum)
{
    if (contrastRatio(color, background) >= minimum)
        return color;
    const QColor opaque = color.alpha() == 255 ? color : schemeOver(color, background);
    // Near luminance 0.18 black and white contrast about equally: 0.23 / 0.05 = 4.6 against 1.05 /
    // 0.23 = 4.57. Above it black has more room, below it white.
    const QColor toward = schemeLuminance(background) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    // Steps of 1% stop at the first pass, which stays near the original hue. Contrast may fall
    // before it rises, when the colour starts on the other side of the background's luminance.
    for (int step = 1; step <= 100; ++step) {
        const QColor moved = blend(opaque, toward, step / 100.0);
        if (contrastRatio(moved, background) >= minimum)
            return moved;
    }
    // Even the extreme can miss a high minimum on a mid-tone background, so callers may get less
    // than they asked for.
    return toward;
}

// Scales the existing alpha instead of replacing it: 0.5 applied to a half-transparent colour
// leaves about 0.25.
QColor withOpacity(const QColor &color, qreal opacity)
{
    QColor c = color;
    c.setAlphaF(std::clamp(color.alphaF() * opacity, 0.0, 1.0));
    return c;
}

// Interpolates the 8-bit sRGB channels directly and drops both alphas. An amount of 0 gives base
// and 1 gives toward; 0.25 between 100 and 200 gives 125.
QColor blend(const QColor &base, const QColor &toward, qreal amount)
{
    const qreal a = std::clamp(amount, 0.0, 1.0);
    const auto mix = [a](int from, int to) { return qRound(from + (to - from) * a); };
    return QColor(mix(base.red(), toward.red()), mix(base.green(), toward.green()),
                  mix(base.blue(), toward.blue()));
}

} // namespace zv
