/*
 * Checks encoding, bar geometry and painting of linear barcodes. Text is encoded into a symbol
 * measured in modules, the symbol is laid out as rectangles in a target, and painting fills those
 * bars in a given colour.
 */
#include "shared/widgets/linear_barcode.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

namespace zv {
namespace {

TEST(LinearBarcode, SymbolsCarryNoQuietZoneSoTheirBarsSpanTheTarget)
{
    struct Case {
        LinearSymbology symbology;
        const char *text;
        int modules;
    };
    // Seven Code 128 characters give 11 modules each, plus 11 for the start, 11 for the check and
    // 13 for the stop: 112. The 0 for Code 39 skips the module count but keeps the geometry
    // checks.
    for (const Case &c : {Case{LinearSymbology::ean13, "4006381333931", 95}, Case{LinearSymbology::upcA, "036000291452", 95},
                          Case{LinearSymbology::code128, "TEA-001", 112}, Case{LinearSymbology::code39, "ABC-1", 0}}) {
        QString error;
        const LinearBarcode symbol = encodeLinearBarcode(c.symbology, QString::fromLatin1(c.text), &error);
        ASSERT_FALSE(symbol.isEmpty()) << c.text << " " << error.toStdString();
        if (c.modules > 0)
            EXPECT_EQ(symbol.modules, c.modules) << c.text;
        // The target runs from x = 10 to 200, so a 95 module symbol gets exactly 2 units a module.
        const QList<QRectF> bars = linearBarcodeBars(symbol, QRectF(10, 5, 190, 40));
        double left = 1e9, right = -1e9;
        for (const QRectF &bar : bars) {
            left = std::min(left, bar.left());
            right = std::max(right, bar.right());
            EXPECT_GE(bar.top(), 5 - 1e-9);
            EXPECT_LE(bar.bottom(), 45 + 1e-9);
        }
        EXPECT_NEAR(left, 10, 1e-9) << c.text;
        EXPECT_NEAR(right, 200, 1e-9) << c.text;
    }
}

// For 400638133393 the weighted sum is 89, so the check digit must be 1; the second text ends in
// 2. The error pointer may be left out.
TEST(LinearBarcode, RejectedTextsGiveAnEmptySymbolAndTheReason)
{
    QString error;
    EXPECT_TRUE(encodeLinearBarcode(LinearSymbology::ean13, QStringLiteral("ABC"), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    // A wrong check digit.
    EXPECT_TRUE(encodeLinearBarcode(LinearSymbology::ean13, QStringLiteral("4006381333932")).isEmpty());
}

TEST(LinearBarcode, PaintsOnlyItsBarsInTheColourGiven)
{
    const LinearBarcode symbol = encodeLinearBarcode(LinearSymbology::code128, QStringLiteral("TEA-001"));
    // 112 modules at two pixels each make an image 224 pixels wide.
    const int width = 2 * symbol.modules;
    QImage image(width, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintLinearBarcode(painter, symbol, QRectF(0, 0, width, 20), Qt::blue);
    painter.end();
    // Two pixels a module: Code 128 starts and stops with a bar two modules wide, and its
    // start symbol's third module is white.
    EXPECT_EQ(image.pixelColor(0, 10), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(3, 10), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(4, 10), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(width - 1, 10), QColor(Qt::blue));
}

} // namespace
} // namespace zv
