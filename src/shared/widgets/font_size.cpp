/*
 * Resizes fonts by doing the arithmetic in points and writing the result back in the font's own
 * unit. The scaling and enlarging functions read the current size through fontPoints and finish in
 * withPoints, where the floor is applied. Fitting works differently: it measures the text and
 * shrinks in small steps.
 */
#include "shared/widgets/font_size.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QString>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

// The console's fonts are laid out at 96 logical dots per inch, as the theme's pixel sizes are.
constexpr qreal kPixelsPerPoint = 96.0 / 72.0;

QFont withPoints(QFont font, qreal points, qreal floorPoints)
{
    // Half a point is the lowest size whatever floor is passed, so Qt is not asked for zero or
    // less.
    const qreal size = std::max({points, floorPoints, qreal(0.5)});
    // Pixel size is -1 for a font set in points. In pixels, 13.5 points become 18.
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(std::lround(size * kPixelsPerPoint))));
    else
        font.setPointSizeF(size);
    return font;
}

} // namespace

QFont fontWithPoints(QFont font, qreal points, qreal floorPoints)
{
    return withPoints(font, points, floorPoints);
}

qreal fontPoints(const QFont &font)
{
    if (font.pixelSize() > 0)
        return font.pixelSize() / kPixelsPerPoint;
    if (font.pointSizeF() > 0)
        return font.pointSizeF();
    // Neither unit is set here, so the size of the font Qt really resolves is used, and 9 if that
    // fails too.
    const qreal resolved = QFontInfo(font).pointSizeF();
    return resolved > 0 ? resolved : 9;
}

QFont scaledFont(QFont font, qreal factor, qreal floorPoints)
{
    return withPoints(font, fontPoints(font) * factor, floorPoints);
}

QFont fontLargerBy(QFont font, qreal points, qreal floorPoints)
{
    return withPoints(font, fontPoints(font) + points, floorPoints);
}

} // namespace zv

namespace zv {

QFont fontFitting(QFont font, const QString &text, qreal width, qreal floorPoints)
{
    const bool pixels = font.pixelSize() > 0;
    // Rounded up, so the pixel floor is not under the point floor: 7 points are 9.33 pixels,
    // giving 10.
    const int floorPixels = std::max(1, int(std::ceil(floorPoints * kPixelsPerPoint)));
    // Whole pixels, downwards, so the size found never rounds up past the width.
    while (QFontMetricsF(font).horizontalAdvance(text) > width) {
        if (pixels) {
            if (font.pixelSize() <= floorPixels)
                break;
            font.setPixelSize(font.pixelSize() - 1);
        } else {
            if (font.pointSizeF() <= floorPoints)
                break;
            // The last half-point step is cut short to land on the floor, where the next pass
            // stops.
            font.setPointSizeF(std::max(floorPoints, font.pointSizeF() - 0.5));
        }
    }
    return font;
}

} // namespace zv
