#pragma once

#include <QColor>

namespace zv {

// The colour roles every component takes its colours from.
struct ColorScheme {
    bool isDark = false;

    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor tertiary;
    QColor onTertiary;
    QColor tertiaryContainer;
    QColor onTertiaryContainer;
    QColor error;
    QColor onError;
    QColor errorContainer;
    QColor onErrorContainer;
    QColor surface;
    QColor onSurface;
    QColor surfaceContainerLowest;
    QColor surfaceContainerLow;
    QColor surfaceContainer;
    QColor surfaceContainerHigh;
    QColor surfaceContainerHighest;
    QColor onSurfaceVariant;
    QColor outline;
    QColor outlineVariant;
    QColor shadow;
    QColor scrim;
    QColor inverseSurface;
    QColor onInverseSurface;
    QColor inversePrimary;
    QColor surfaceTint;

    // The warm amber schemes of the console.
    static ColorScheme light();
    static ColorScheme dark();

    // A copy where every role left invalid is filled: container roles from the surface,
    // the on-surface variant from the on-surface colour.
    ColorScheme completed() const;
};

// The WCAG 2 contrast ratio of two colours (1 to 21); a translucent `foreground` counts as laid
// over `background`.
double contrastRatio(const QColor &foreground, const QColor &background);
// `color` moved toward black (or white, on a dark `background`) just far enough to reach
// `minimum` contrast on `background`; unchanged when it already does.
QColor readableOn(const QColor &color, const QColor &background, double minimum = 4.5);

// `color` with its alpha replaced by `opacity` (0..1) times its own.
QColor withOpacity(const QColor &color, qreal opacity);
// `base` moved `amount` (0..1) of the way toward `toward`, opaque.
QColor blend(const QColor &base, const QColor &toward, qreal amount);

} // namespace zv
