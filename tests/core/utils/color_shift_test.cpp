/*
 * Shifts one translucent colour by signed amounts and checks that the amount is added to HSL
 * lightness and clamped to 0..1, with opacity unchanged.
 */
#include "core/utils/color_shift.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(ShiftColor, MovesLightnessAndKeepsHueSaturationAndOpacity)
{
    const QColor base = QColor::fromHslF(0.6f, 0.5f, 0.5f, 0.8f);
    const struct {
        double amount;
        double lightness;
    } cases[] = {{0.06, 0.56}, {-0.12, 0.38}, {0.9, 1.0}, {-0.9, 0.0}, {0.0, 0.5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.amount);
        const QColor shifted = shiftColor(base, c.amount);
        EXPECT_NEAR(shifted.lightnessF(), c.lightness, 0.01);
        EXPECT_NEAR(shifted.alphaF(), 0.8, 0.01);
        // Black and white have no hue or saturation to compare, so 0.5 + 0.9, clamped to 1.0,
        // skips these checks.
        if (c.lightness > 0.0 && c.lightness < 1.0) {
            EXPECT_NEAR(shifted.hslHueF(), 0.6, 0.01);
            EXPECT_NEAR(shifted.hslSaturationF(), 0.5, 0.01);
        }
    }
}

} // namespace
} // namespace zv
