/*
 * Checks the helpers that resize a font while keeping the unit it was set in, pixels or points. A
 * table covers scaling, adding points and floors, a second test fits a figure to a width, and the
 * last runs theme fonts through the helpers while a message handler counts Qt's complaints about
 * non-positive point sizes.
 */
#include "core/theme/app_theme.h"
#include "shared/widgets/font_size.h"

#include <QFontMetricsF>
#include <QLabel>

#include <gtest/gtest.h>

#include <atomic>

namespace zv {
namespace {

// Atomic because Qt may call a message handler from whichever thread logs.
std::atomic<int> g_pointSizeWarnings{0};
QtMessageHandler g_previousHandler = nullptr;

// Counts the matching warnings and passes each message on to the handler that was installed
// before, so test output is not swallowed.
void countPointSizeWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QStringLiteral("Point size <= 0")))
        ++g_pointSizeWarnings;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

QFont pixelFont(int pixels)
{
    QFont font;
    font.setPixelSize(pixels);
    return font;
}

QFont pointFont(qreal points)
{
    QFont font;
    font.setPointSizeF(points);
    return font;
}

TEST(FontSize, ChangesTheSizeInTheUnitTheFontIsSetIn)
{
    // QFont reports -1 for the unit it was not set in, hence the -1 entries. A point is 4/3 pixel
    // here: taking 1.5 points off 12 pixels removes 2 and leaves 10, and a floor of 7 points is
    // 9.33 pixels, rounded to 9. Scaling rounds too, so 14 * 1.2 = 16.8 gives 17, and scaling to
    // nothing stops at 1 pixel.
    const struct {
        const char *name;
        QFont result;
        int pixels;
        qreal points;
    } cases[] = {
        {"pixels scaled up", scaledFont(pixelFont(14), 1.2), 17, -1},
        {"pixels scaled down", scaledFont(pixelFont(14), 0.85), 12, -1},
        {"pixels made smaller by points", fontLargerBy(pixelFont(12), -1.5), 10, -1},
        {"pixels at a floor", scaledFont(pixelFont(12), 0.1, 7), 9, -1},
        {"pixels scaled to nothing", scaledFont(pixelFont(12), 0), 1, -1},
        {"points scaled", scaledFont(pointFont(10), 1.2), -1, 12},
        {"points made smaller", fontLargerBy(pointFont(10), -2), -1, 8},
        {"points at a floor", fontLargerBy(pointFont(8), -4, 7), -1, 7},
        {"pixels set from points", fontWithPoints(pixelFont(12), 12), 16, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result.pixelSize(), c.pixels);
        // Pixel cases carry -1 points and skip this comparison.
        if (c.points > 0)
            EXPECT_DOUBLE_EQ(c.result.pointSizeF(), c.points);
    }
    EXPECT_DOUBLE_EQ(fontPoints(pixelFont(16)), 12);
    EXPECT_DOUBLE_EQ(fontPoints(pointFont(9.5)), 9.5);
}

TEST(FontSize, AFittedFontFitsItsWidthOrStopsAtTheFloor)
{
    const QString figure = QStringLiteral("$1,234,567.89");
    const QFont base = pixelFont(18);
    const qreal natural = QFontMetricsF(base).horizontalAdvance(figure);
    EXPECT_EQ(fontFitting(base, figure, natural + 1, 8).pixelSize(), 18) << "a figure that fits keeps its size";
    const QFont fitted = fontFitting(base, figure, natural * 0.8, 8);
    EXPECT_LT(fitted.pixelSize(), 18);
    EXPECT_LE(QFontMetricsF(fitted).horizontalAdvance(figure), natural * 0.8);
    // No size fits 5 pixels, so the floor decides: 8 points are 10.67 pixels, rounded to 11.
    EXPECT_EQ(fontFitting(base, figure, 5, 8).pixelSize(), 11) << "no smaller than 8 points";
    const QFont points = fontFitting(pointFont(14), figure, 40, 8);
    EXPECT_DOUBLE_EQ(points.pointSizeF(), 8);
}

TEST(FontSize, ThemeFontsChangeSizeWithoutAWarning)
{
    // The counter is cleared before the handler goes in, so only messages from this test count.
    g_pointSizeWarnings = 0;
    g_previousHandler = qInstallMessageHandler(countPointSizeWarnings);
    for (const TextRole role : {TextRole::bodySmall, TextRole::bodyMedium, TextRole::titleMedium, TextRole::labelSmall}) {
        QLabel label(QStringLiteral("Income"));
        label.setFont(AppTheme::current().font(role));
        // The theme sets pixels, so a widget's font reads -1 points.
        ASSERT_LT(label.font().pointSizeF(), 0);
        const QFont scaled = scaledFont(label.font(), 0.85);
        const QFont smaller = fontLargerBy(label.font(), -1.5, 7);
        const QFont fitted = fontFitting(label.font(), label.text(), 10, 7);
        label.setFont(scaled);
        label.setFont(smaller);
        label.setFont(fitted);
    }
    // The old handler goes back before the count is checked, so later tests log as before.
    qInstallMessageHandler(g_previousHandler);
    EXPECT_EQ(g_pointSizeWarnings.load(), 0);
}

} // namespace
} // namespace zv
