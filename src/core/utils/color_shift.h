#pragma once

#include <QColor>

namespace zv {

// The colour with `amount` added to its HSL lightness (clamped to 0..1); hue, saturation and
// opacity kept. Positive lightens, negative darkens.
QColor shiftColor(const QColor &color, double amount);

} // namespace zv
