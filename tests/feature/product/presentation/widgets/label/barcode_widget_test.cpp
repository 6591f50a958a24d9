#include "feature/product/presentation/widgets/label/barcode_widget.h"

#include "feature/printing/label_test_support.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <utility>

namespace zv {
namespace {

// Bars of a fixed span and module width, wherever the width asked for: the fitting's
// arithmetic shows without a real symbology.
LinearBarcodeEncoder fixedSpanEncoder(double span, double module)
{
    // The requested width is ignored, so repeated fitting passes measure the same span. The bar in
    // the middle is white, which lets a test see whether white bars are dropped from the drawing.
    return [span, module](const QString &, BarcodeLabelType, double, double height)
               -> std::optional<QList<LinearBarcodeBar>> {
        QList<LinearBarcodeBar> bars;
        bars.append({QRectF(0, 0, module, height), true});
        bars.append({QRectF(module, 0, module, height), false});
        bars.append({QRectF(span - module, 0, module, height), true});
        return bars;
    };
}

// Bars across the whole width, 100 modules, as zint lays a symbol out.
LinearBarcodeEncoder fullWidthEncoder()
{
    return [](const QString &, BarcodeLabelType, double width, double height) -> std::optional<QList<LinearBarcodeBar>> {
        // The second bar starts at module 99 and is one module wide, so the ink ends exactly at
        // the requested width. At width 200 a module is 2 and the bars cover 0 to 2 and 198 to
        // 200.
        const double module = width / 100;
        return QList<LinearBarcodeBar>{{QRectF(0, 0, module, height), true},
                                       {QRectF(99 * module, 0, module, height), true}};
    };
}

TEST(BarcodeView, MissingOrInvalidDataShowsThePlaceholderText)
{
    // A missing value and an empty string give the same message, whatever the symbology. Text that
    // is present but does not suit the type is quoted back in the message together with the type's
    // name.
    EXPECT_EQ(renderBarcode(std::nullopt, BarcodeLabelType::code128, {200, 80}).message, QStringLiteral("No barcode data"));
    EXPECT_EQ(renderBarcode(QString(), BarcodeLabelType::qrCode, {200, 80}).message, QStringLiteral("No barcode data"));
    const BarcodeRendering invalid = renderBarcode(QStringLiteral("ABC"), BarcodeLabelType::ean13, {200, 80});
    EXPECT_EQ(invalid.kind, BarcodeRendering::Kind::placeholder);
    EXPECT_EQ(invalid.message, QStringLiteral("Invalid EAN13 data:\n\"ABC\""));
    EXPECT_EQ(renderBarcode(QStringLiteral("12345"), BarcodeLabelType::upcA, {200, 80}).message,
              QStringLiteral("Invalid UPCA data:\n\"12345\""));
}

TEST(BarcodeView, AQrCodeIsTheLargestSquareCentredInTheCanvas)
{
    const BarcodeRendering qr = renderBarcode(QStringLiteral("https://zv.local/p/1"), BarcodeLabelType::qrCode, {200, 100});
    ASSERT_EQ(qr.kind, BarcodeRendering::Kind::qr);
    // The side is the smaller canvas dimension, 100, and the 100 pixels left over in width are
    // split evenly, which puts the left edge at 50.
    EXPECT_EQ(qr.qrRect, QRectF(50, 0, 100, 100));
    // Level H holds more redundancy than level L, so the same text needs a larger symbol.
    EXPECT_GT(qr.qr.size(), encodeQrCode(QStringLiteral("https://zv.local/p/1"), QrErrorCorrection::low).size());
}

TEST(BarcodeView, FittedBarsAreCentredWithRoomForTheirQuietZones)
{
    const LinearBarcodeLayout layout =
        computeLinearBarcodeLayout(fixedSpanEncoder(240, 1), QStringLiteral("X"), BarcodeLabelType::code128, 50, 300);
    // The ink spans 240 of 300, so centring leaves (300 - 240) / 2 = 30 on each side, more than
    // the 10 modules of width 1 that Code 128 needs.
    EXPECT_DOUBLE_EQ(layout.offsetX, 30);
    EXPECT_DOUBLE_EQ(layout.barcodeWidth, 290);
    EXPECT_DOUBLE_EQ(layout.moduleWidth, 1);

    // Code 128 wants 10 modules a side: after three passes the bars leave about that much.
    const LinearBarcodeLayout full =
        computeLinearBarcodeLayout(fullWidthEncoder(), QStringLiteral("X"), BarcodeLabelType::code128, 50, 240);
    // The symbol's 100 modules plus 10 on each side make 120, and 240 / 120 gives a module of 2.
    // That is 200 for the bars and 20 for the left margin. The tolerance is there because the
    // width is approached in passes: changing it also changes the module, and with it the quiet
    // zones.
    EXPECT_NEAR(full.barcodeWidth, 200, 0.5);
    EXPECT_NEAR(full.offsetX, 20, 0.25);
    // EAN-13 wants 7.
    const LinearBarcodeLayout ean =
        computeLinearBarcodeLayout(fullWidthEncoder(), QStringLiteral("X"), BarcodeLabelType::ean13, 50, 228);
    // Here 100 + 2 * 7 = 114 modules share 228, again a module of 2 and 200 for the bars.
    EXPECT_NEAR(ean.barcodeWidth, 200, 0.5);
}

TEST(BarcodeView, MetricsIgnoreWhiteAndEmptyBars)
{
    const QList<LinearBarcodeBar> bars = {{QRectF(5, 0, 3, 10), true},
                                          {QRectF(1, 0, 0.5, 10), false},
                                          {QRectF(2, 0, 0, 10), true},
                                          {QRectF(20, 0, 2, 10), true}};
    const auto metrics = measureLinearBarcodeMetrics(bars);
    ASSERT_TRUE(metrics);
    // The white bar at 1 and the zero-width bar at 2 both lie further left, yet the edge is 5. The
    // right edge is 20 + 2 = 22, and the narrowest bar is the smaller of 3 and 2, not 0.5 or 0.
    EXPECT_EQ(metrics->left, 5);
    EXPECT_EQ(metrics->right, 22);
    EXPECT_EQ(metrics->narrowestBar, 2);
    // With no black bar there is nothing to measure, so the result is empty and callers must test
    // it before use.
    EXPECT_FALSE(measureLinearBarcodeMetrics({{QRectF(0, 0, 4, 10), false}}));
}

TEST(BarcodeView, ASymbolWithoutRoomForQuietZonesIsDrawnUnpaddedAndLogged)
{
    // The capture has to exist before the rendering starts, because the expected line is logged
    // during that call.
    testing::LogCapture log;
    // Zero layout: the quiet zones take the whole width.
    const BarcodeRendering tight =
        renderBarcode(QStringLiteral("X"), BarcodeLabelType::code128, {100, 40}, fixedSpanEncoder(100, 60));
    // A module of 60 asks for 10 * 60 = 600 of white on each side of a canvas only 100 wide. The
    // layout stays at its defaults, and the bars keep the encoder's own position from 0.
    ASSERT_EQ(tight.kind, BarcodeRendering::Kind::linear);
    EXPECT_EQ(tight.layout, LinearBarcodeLayout{});
    // The encoder returned three bars; the white one is not kept.
    ASSERT_EQ(tight.bars.size(), 2);
    EXPECT_EQ(tight.bars[0].left(), 0);
    const QStringList lines = log.linesContaining(QStringLiteral("Linear barcode: quiet zone cannot fit, rendering without padding"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("type=code128")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("width=100")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("height=40")));
}

TEST(BarcodeView, ANarrowSymbolIsDrawnWithADiagnostic)
{
    testing::LogCapture log;
    // 40 characters of Code 128 in 120 pixels: modules far below 0.25 mm.
    const BarcodeRendering narrow =
        renderBarcode(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD"), BarcodeLabelType::code128, {120, 40});
    ASSERT_EQ(narrow.kind, BarcodeRendering::Kind::linear);
    EXPECT_FALSE(narrow.bars.isEmpty());
    const QStringList lines = log.linesContaining(QStringLiteral("Linear barcode X-dimension below minimum (rendering anyway)"));
    ASSERT_EQ(lines.size(), 1);
    // For the two measured widths only the key is checked, so the test does not depend on how the
    // encoder packs the text.
    for (const char *key : {"type=code128", "minXDp=", "narrowestX=", "width=120", "height=40"})
        EXPECT_TRUE(lines[0].contains(QString::fromLatin1(key))) << key;
}

TEST(BarcodeView, RealSymbolsStayInsideTheCanvasAndPaintBlackOnWhite)
{
    for (const auto &[type, text] : {std::pair{BarcodeLabelType::ean13, "4006381333931"},
                                     std::pair{BarcodeLabelType::upcA, "036000291452"},
                                     std::pair{BarcodeLabelType::code39, "ABC-1"},
                                     std::pair{BarcodeLabelType::code128, "TEA-001"}}) {
        const BarcodeRendering r = renderBarcode(QString::fromLatin1(text), type, {200, 60});
        ASSERT_EQ(r.kind, BarcodeRendering::Kind::linear) << text;
        ASSERT_FALSE(r.bars.isEmpty());
        EXPECT_GT(r.layout.barcodeWidth, 0) << text;
        // Bar positions already include the layout's offset, so they are compared with the canvas
        // edges directly. The 1e-6 absorbs floating point rounding.
        for (const QRectF &bar : r.bars) {
            EXPECT_GE(bar.left(), 0) << text;
            EXPECT_LE(bar.right(), 200 + 1e-6) << text;
        }
        // Quiet zones on both sides: at least q modules of white.
        const double quiet = BarcodeWidget::qualitySpec(type).quietZoneModules * r.layout.moduleWidth;
        EXPECT_GE(r.bars.first().left() + 1e-6, quiet) << text;
    }

    QImage image(200, 60, QImage::Format_RGB32);
    // Red is neither of the accepted colours, so a pixel the painting leaves untouched on the
    // sampled row fails the check below.
    image.fill(Qt::red);
    QPainter painter(&image);
    paintBarcodeRendering(painter, QRectF(0, 0, 200, 60),
                          renderBarcode(QStringLiteral("TEA-001"), BarcodeLabelType::code128, {200, 60}));
    // Painting is ended before the pixels are read, so that all drawing has reached the image.
    painter.end();
    // Bars without anti-aliasing: only black and white pixels.
    for (int x = 0; x < image.width(); ++x) {
        const QRgb pixel = image.pixel(x, 30);
        EXPECT_TRUE(pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255)) << x;
    }
}

TEST(BarcodeView, PublishesThePrintMinimumsOfEachGroup)
{
    EXPECT_EQ(BarcodeWidget::minimumBarHeightMm(BarcodeLabelType::ean13), 18.0);
    EXPECT_EQ(BarcodeWidget::minimumBarHeightMm(BarcodeLabelType::code39), 12.7);
    EXPECT_EQ(BarcodeWidget::qualitySpec(BarcodeLabelType::qrCode).dpi, 203);
    // The minimum is given in millimetres and converted at 96 logical pixels per inch: 0.264 * 96
    // / 25.4 is about 0.998.
    EXPECT_NEAR(BarcodeWidget::minimumModuleWidthDp(BarcodeLabelType::upcA), 0.264 * 96 / 25.4, 1e-12);
}

} // namespace
} // namespace zv
