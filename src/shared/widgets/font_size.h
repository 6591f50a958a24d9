#pragma once

#include <QFont>

class QString;

namespace zv {

// Theme fonts are set in pixels, so their point size reads -1 and arithmetic on it asks Qt for a
// size of zero or less. These change a font's size in the unit it is set in, and never below a floor.

// The font `factor` times as large, at least `floorPoints` (in points; its pixel equivalent for a
// font set in pixels).
QFont scaledFont(QFont font, qreal factor, qreal floorPoints = 1);
// The font `points` larger (smaller when negative), at least `floorPoints`.
QFont fontLargerBy(QFont font, qreal points, qreal floorPoints = 1);
// The font at `points` (at least `floorPoints`), in the unit it is set in.
QFont fontWithPoints(QFont font, qreal points, qreal floorPoints = 1);
// The font's size in points, whichever unit it is set in.
qreal fontPoints(const QFont &font);
// The font, made smaller step by step until `text` fits in `width`, but not below `floorPoints`:
// the caller wraps or gives more room to what still does not fit there.
QFont fontFitting(QFont font, const QString &text, qreal width, qreal floorPoints);

} // namespace zv
