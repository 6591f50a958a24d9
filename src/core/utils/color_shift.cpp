/*
 * Shifts a colour's lightness by a round trip through HSL.
 */
#include "core/utils/color_shift.h"

#include <algorithm>

namespace zv {

QColor shiftColor(const QColor &color, double amount)
{
    const QColor hsl = color.toHsl();
    const double lightness = std::clamp(hsl.lightnessF() + amount, 0.0, 1.0);
    // Returns to the input's own colour model; an invalid input has none, so RGB stands in.
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), float(lightness), hsl.alphaF())
        .convertTo(color.spec() == QColor::Invalid ? QColor::Rgb : color.spec());
}

} // namespace zv
