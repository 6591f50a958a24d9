/*
 * Checks the encoding of a text into a matrix of QR modules and the painting of that matrix, both
 * as rectangles and as pixels. A recording paint device collects what paintQrCode fills, and that
 * list is compared with the rectangles zint produces for the same text and level. The other tests
 * look for finder patterns in the matrix or sample rendered images at computed positions.
 */
#include "shared/widgets/qr_code_painter.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>

#include <gtest/gtest.h>

#include <zint.h>

#include <memory>

namespace zv {
namespace {

// Keeps the rectangles a painter fills, as a PDF writer would receive them.
class RectRecordingEngine final : public QPaintEngine {
public:
    // Claiming all features makes QPainter pass its rectangles on instead of emulating part of the
    // work itself.
    RectRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    // Appending keeps painting order across calls, whether the painter sends its rectangles one by
    // one or in batches.
    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            filled.append(rects[i]);
    }
    Type type() const override { return QPaintEngine::User; }

    QList<QRectF> filled;
};

class RectRecordingDevice final : public QPaintDevice {
public:
    QPaintEngine *paintEngine() const override { return &engine; }
    // paintEngine() is const but has to hand out an engine that can be changed, hence mutable.
    mutable RectRecordingEngine engine;

protected:
    // QPainter asks the device for these values. A pixel ratio of 1 keeps coordinates unscaled, so
    // the recorded rectangles can be compared directly with the target's.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 500;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 72;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // This metric expects the ratio as a fixed-point integer, in which a ratio of 1 is the
            // scale itself.
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }
};

// What the painters drew before this one: zint's vector rectangles scaled into the target.
QList<QRectF> zintVectorRects(const QString &text, int level, const QRectF &target)
{
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), &ZBarcode_Delete);
    symbol->symbology = BARCODE_QRCODE;
    symbol->input_mode = UNICODE_MODE;
    // zint numbers the correction levels from 1, so the caller passes the enum's value plus one.
    symbol->option_1 = level;
    symbol->show_hrt = 0;
    const QByteArray utf8 = text.toUtf8();
    ZBarcode_Encode_and_Buffer_Vector(symbol.get(), reinterpret_cast<const unsigned char *>(utf8.constData()),
                                      int(utf8.size()), 0);
    // The vector has units of its own, so each axis is scaled by target size over vector size and
    // then moved to the target's corner. The rectangles are copied in list order, because the
    // symbol and its list are freed on return.
    QList<QRectF> rects;
    const double sx = target.width() / symbol->vector->width;
    const double sy = target.height() / symbol->vector->height;
    for (const zint_vector_rect *r = symbol->vector->rectangles; r; r = r->next)
        rects.append(QRectF(target.x() + r->x * sx, target.y() + r->y * sy, r->width * sx, r->height * sy));
    return rects;
}

// The 7x7 finder pattern: a dark ring, a light ring, a dark 3x3 core.
bool qrFinderAt(const QrMatrix &m, int top, int left)
{
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c) {
            // A module in neither the ring nor the core must be light: (0,3) is ring, (1,3) is
            // light and (3,3) is core.
            const bool ring = r == 0 || r == 6 || c == 0 || c == 6;
            const bool core = r >= 2 && r <= 4 && c >= 2 && c <= 4;
            if (m.isDark(top + r, left + c) != (ring || core))
                return false;
        }
    return true;
}

TEST(QrCodePainter, ATextGivesTheSmallestSymbolWithItsFinderPatterns)
{
    const QrMatrix small = encodeQrCode(QStringLiteral("R-1001"), QrErrorCorrection::low);
    ASSERT_EQ(small.size(), 21); // version 1
    EXPECT_TRUE(qrFinderAt(small, 0, 0));
    // The other two finders start at 21 - 7 = 14; a QR symbol has none in its bottom right corner.
    EXPECT_TRUE(qrFinderAt(small, 0, 14));
    EXPECT_TRUE(qrFinderAt(small, 14, 0));
    EXPECT_FALSE(small.isDark(7, 7)); // the light separator around a finder
    // More correction needs more modules for the same text; Khmer text encodes as UTF-8.
    const QString text = QStringLiteral("https://example.com/receipts/R-1001");
    EXPECT_LT(encodeQrCode(text, QrErrorCorrection::low).size(), encodeQrCode(text, QrErrorCorrection::high).size());
    EXPECT_FALSE(encodeQrCode(QStringLiteral("\u179F\u17BD\u179F\u17D2\u178F\u17B8"), QrErrorCorrection::medium).isEmpty());
}

// A receipt's PDF holds these rectangles as they are: the same ones, in the same order and
// with the same coordinates, keep its bytes.
TEST(QrCodePainter, PaintsTheRectanglesOfZintsOwnVectorOutput)
{
    const QRectF target(11.3385826, 301.5, 68.031496, 68.031496);
    const std::pair<QString, QrErrorCorrection> cases[] = {
        {QStringLiteral("txn-42"), QrErrorCorrection::low},
        {QStringLiteral("https://example.com/receipts/R-0001?store=7"), QrErrorCorrection::medium},
        {QString(300, u'A') + QStringLiteral("\u179F\u17BD"), QrErrorCorrection::quartile},
        {QStringLiteral("0123456789"), QrErrorCorrection::high},
    };
    for (const auto &[text, level] : cases) {
        RectRecordingDevice device;
        {
            // The painter is destroyed with this block, so painting has ended before the record is
            // read.
            QPainter painter(&device);
            paintQrCode(painter, encodeQrCode(text, level), target);
        }
        // QRectF's == tolerates tiny rounding differences, while the number and order of the
        // rectangles must match exactly.
        EXPECT_EQ(device.engine.filled, zintVectorRects(text, int(level) + 1, target)) << text.left(20).toStdString();
    }
}

TEST(QrCodePainter, ATextTooLongForAnySymbolGivesAnEmptyMatrixAndTheReason)
{
    QString error;
    // Even the largest QR symbol holds at most 7089 characters, and that only for digits at the
    // lowest correction.
    const QrMatrix m = encodeQrCode(QString(8000, u'x'), QrErrorCorrection::high, &error);
    EXPECT_TRUE(m.isEmpty());
    EXPECT_FALSE(error.isEmpty());
    // Cleared so that the second check cannot pass on the reason left by the first.
    error.clear();
    EXPECT_TRUE(encodeQrCode(QString(), QrErrorCorrection::medium, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(QrCodePainter, ModulesFillTheTargetInTheColourInsideTheMargin)
{
    const QrMatrix m = encodeQrCode(QStringLiteral("R-1001"), QrErrorCorrection::low);
    ASSERT_EQ(m.size(), 21);
    const QColor red(0xD3, 0x2F, 0x2F);
    // 4 pixels a module inside a margin of 10.
    const QImage image = qrCodeImage(m, 21 * 4 + 20, 10, red, Qt::white);
    // 104 less a margin of 10 on both sides leaves 84 pixels for 21 modules.
    ASSERT_EQ(image.size(), QSize(104, 104));
    // Reads the middle of a module: the margin of 10, 4 pixels for each module before it, and 2
    // more. Column 0 is read at x = 12 and column 20 at x = 92.
    const auto module = [&](int row, int column) { return image.pixelColor(10 + column * 4 + 2, 10 + row * 4 + 2); };
    for (int row = 0; row < 21; ++row)
        for (int column = 0; column < 21; ++column)
            ASSERT_EQ(module(row, column), m.isDark(row, column) ? red : QColor(Qt::white)) << row << "," << column;
    EXPECT_EQ(image.pixelColor(9, 9), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(10, 10), red);
    // The symbol ends at 10 + 21 * 4 = 94, so this is the first pixel of the right margin.
    EXPECT_EQ(image.pixelColor(94, 10), QColor(Qt::white)); // just past the last column
    // Nothing encoded: the bare picture.
    const QImage blank = qrCodeImage(QrMatrix(), 50, 10);
    EXPECT_EQ(blank.size(), QSize(50, 50));
    EXPECT_EQ(blank.pixelColor(25, 25), QColor(Qt::white));
}

TEST(QrCodePainter, ModulesAreNotRoundedToWholePixels)
{
    const QrMatrix m = encodeQrCode(QStringLiteral("R-1001"), QrErrorCorrection::low);
    ASSERT_EQ(m.size(), 21);
    // 21 modules over 31.5 pixels: 1.5 each, so the finder's 7 modules end at 10.5.
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        paintQrCode(painter, m, QRectF(2, 2, 31.5, 31.5));
    }
    // Pixel 12 is only half covered by the 7th module, so it is not sampled. Modules rounded up to
    // 2 pixels would stretch the finder to 16 and turn pixel 13 dark.
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(11, 2), QColor(Qt::black)); // the 7th module spans 11 to 12.5
    EXPECT_EQ(image.pixelColor(13, 2), QColor(Qt::white)); // the light 8th spans 12.5 to 14
}

} // namespace
} // namespace zv
