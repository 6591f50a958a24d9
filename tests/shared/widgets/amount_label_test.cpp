/*
 * Checks that an amount's riel sign is drawn as tall as the digits and on their baseline. One test
 * paints text directly with drawAmountText at four sizes, the other grabs an AmountLabel sized by
 * its own hint. Both put black text on white so that the picture can be split into ink runs and
 * the sign's run compared with the digit after it.
 */
#include "shared/widgets/amount_label.h"

#include "core/theme/app_theme.h"
#include "support/ink_runs.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

namespace zv {
namespace {

QFont amountFont(int pixels, int weight)
{
    QFont font = AppTheme::current().font(TextRole::bodyMedium);
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// The sign (the ink run at `sign`) against the digit after it: as tall, on the same baseline.
void expectSignAtDigitHeight(const QImage &picture, int sign)
{
    const QList<QRect> runs = testing::inkRuns(picture, Qt::white);
    // Both runs are indexed below, so the fatal assertion has to come first.
    ASSERT_GT(runs.size(), sign + 1);
    const QRect glyph = runs[sign], digit = runs[sign + 1];
    // A seventh of the digit's height, but at least 2 px: 22 px allows 3 and 9 px still 2. The
    // baseline gets half of that, at least 1.
    const int tolerance = std::max(2, digit.height() / 7);
    EXPECT_NEAR(glyph.height(), digit.height(), tolerance) << "sign " << glyph.height() << " px, digit " << digit.height();
    EXPECT_NEAR(glyph.bottom(), digit.bottom(), std::max(1, tolerance / 2)) << "on the digits' baseline";
}

TEST(AmountText, TheRielSignIsDrawnAsTallAsTheDigitsOnTheirBaseline)
{
    const struct {
        int pixels, weight;
    } sizes[] = {{11, 400}, {14, 600}, {22, 700}, {32, 700}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(size.pixels);
        const QFont font = amountFont(size.pixels, size.weight);
        QImage picture(480, size.pixels * 3, QImage::Format_ARGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.setPen(Qt::black);
        drawAmountText(painter, QRectF(picture.rect()).adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("\u17DB51,300"), font);
        painter.end();
        expectSignAtDigitHeight(picture, 0);
    }
}

TEST(AmountText, ALabelShowsTheSignAtTheDigitsHeightAndAsksForTheRoomItTakes)
{
    AmountLabel label(QStringLiteral("\u2248 \u17DB7,437"), nullptr);
    label.setFont(amountFont(13, 400));
    label.setStyleSheet(QStringLiteral("color: black; background: white;"));
    label.resize(label.sizeHint());
    const QImage picture = label.grab().toImage();
    // Run 0 is the ≈ in front, which makes the riel sign run 1.
    expectSignAtDigitHeight(picture, 1);
    const QList<QRect> runs = testing::inkRuns(picture, Qt::white);
    ASSERT_FALSE(runs.isEmpty());
    // QRect::right() is the last inked column, so this asks for at least one white column after
    // it.
    EXPECT_LT(runs.last().right(), picture.width() - 1) << "the last digit is not cut at the edge";
}

} // namespace
} // namespace zv
