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

// `color` with its alpha replaced by `opacity` (0..1) times its own.
QColor withOpacity(const QColor &color, qreal opacity);
// `base` moved `amount` (0..1) of the way toward `toward`, opaque.
QColor blend(const QColor &base, const QColor &toward, qreal amount);

} // namespace zv
