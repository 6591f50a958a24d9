/*
 * Checks the path that turns text and pictures into one-bit rasters for the receipt printer. Khmer
 * text is painted on a canvas at four times the printer's dots, each 4 by 4 block is averaged to
 * one dot, and the result is sent behind a raster header. Two slower reference versions of these
 * steps live here, and the driver's output must equal theirs byte for byte. Picture files take a
 * different conversion with its own thresholds. One test counts painted lines through a global
 * counter and Qt's message handler, both of which it sets up and puts back itself.
 */
#include "feature/printing/data/services/printer/drivers/esc_pos_driver.h"

#include "feature/printing/data/services/printer/drivers/khmer_raster_font.h"
#include "feature/printing/esc_pos_test_support.h"

#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace zv {
namespace {

using testing::rasterBlocks;

// Only the paper width is set; the other settings keep their defaults.
PrinterConfig rasterPaper(PaperWidth width)
{
    PrinterConfig c;
    c.paperWidth = width;
    return c;
}

// Builds a plain canvas in RGBA order, four bytes a pixel with no padding between rows, which is
// the layout the conversion functions are given throughout.
std::vector<uchar> solid(int width, int height, uchar grey, uchar alpha)
{
    std::vector<uchar> px;
    for (int i = 0; i < width * height; ++i)
        px.insert(px.end(), {grey, grey, grey, alpha});
    return px;
}

TEST(EscPosRaster, KhmerTextIsAFullWidthRasterWithItsOwnHeader)
{
    const EscPosDriver driver;
    // A raster row spans the whole paper whatever the text length: 72 bytes are 576 dots for 80
    // mm, 48 bytes are 384 dots for 58 mm.
    for (const auto &[width, bytesPerRow] : {std::pair{PaperWidth::mm80, 72}, std::pair{PaperWidth::mm58, 48}}) {
        const QString hello = QStringLiteral("\u179F\u17BD\u179F\u17D2\u178F\u17B8");
        const QByteArray out = driver.renderKhmerAsImage(rasterPaper(width), hello, 18);
        ASSERT_GE(out.size(), 8);
        EXPECT_EQ(out.left(4), testing::bytes({29, 118, 48, 0}));
        const auto blocks = rasterBlocks(out);
        ASSERT_EQ(blocks.size(), 1);
        EXPECT_EQ(blocks.first().offset, 0);
        EXPECT_EQ(blocks.first().widthBytes, bytesPerRow);
        // Margins of 11 + 15 canvas pixels around the text line, reduced 4:1.
        EXPECT_GT(blocks.first().height, (11 + 15) / 4);
        // The size must be the 8-byte header plus the rows and nothing more, so no line feed or
        // other command may follow the image.
        EXPECT_EQ(out.size(), 8 + qsizetype(bytesPerRow) * blocks.first().height);
        // Something was drawn.
        EXPECT_GT(out.mid(8).count('\0'), 0);
        EXPECT_LT(out.mid(8).count('\0'), out.size() - 8);
    }
}

TEST(EscPosRaster, LongKhmerTextWrapsIntoOneTallerRaster)
{
    const EscPosDriver driver;
    const QString word = QStringLiteral("\u179F\u17BC\u1798\u179F\u17D2\u179C\u17B6\u1782\u1798\u1793\u17CD ");
    // Gives the raster's height, or -1 if the output is not exactly one block, so text split over
    // several rasters also fails.
    const auto height = [&driver](const QString &text) {
        const auto blocks = rasterBlocks(driver.renderKhmerAsImage(rasterPaper(PaperWidth::mm58), text, 22));
        return blocks.size() == 1 ? blocks.first().height : -1;
    };
    const int one = height(word);
    const int many = height(word.repeated(12));
    // This has to stop the test: if both heights were -1, the next comparison would read -1 > -2
    // and pass.
    ASSERT_GT(one, 0);
    EXPECT_GT(many, one * 2);
}

TEST(EscPosRaster, SmartTextKeepsLatinAsTextAndTurnsAnyKhmerIntoARaster)
{
    const EscPosDriver driver;
    ReceiptTemplateElement e;
    // Latin text is sent as characters with a line feed, while text of blanks alone sends nothing,
    // not even the line feed.
    EXPECT_EQ(driver.renderTextSmart(rasterPaper(PaperWidth::mm80), QStringLiteral("Street 51"), e),
              QByteArray("Street 51\n"));
    EXPECT_EQ(driver.renderTextSmart(rasterPaper(PaperWidth::mm80), QStringLiteral("  \t "), e), QByteArray());

    const QByteArray khmer = driver.renderTextSmart(rasterPaper(PaperWidth::mm80), QStringLiteral("Street 51 \u1780"), e);
    // One Khmer letter is enough to paint the whole line. The Latin part must then be missing as
    // text, or it would be printed twice.
    ASSERT_EQ(rasterBlocks(khmer).size(), 1);
    EXPECT_FALSE(khmer.contains("Street"));

    // The element's size is clamped to 12..34: 100 paints like 34, not larger.
    e.fontSize = 100;
    const QString ka = QStringLiteral("\u1780");
    // Heights are compared because the canvas margins and line height grow with the font size, so
    // an unclamped 100 would give a much taller raster.
    const auto clamped = rasterBlocks(driver.renderTextSmart(rasterPaper(PaperWidth::mm80), ka, e));
    const auto at34 = rasterBlocks(driver.renderKhmerAsImage(rasterPaper(PaperWidth::mm80), ka, 34));
    ASSERT_EQ(clamped.size(), 1);
    ASSERT_EQ(at34.size(), 1);
    EXPECT_EQ(clamped.first().height, at34.first().height);
}

// Qt takes a plain function as message handler, which cannot capture a local variable, so the
// count is kept in a global.
int gPaintedKhmerLines = 0;
void countPaintedKhmerLines(QtMsgType, const QMessageLogContext &, const QString &message)
{
    // Counting depends on the start of the driver's log message; changing that wording there means
    // changing it here. Other messages are swallowed while this handler is installed.
    if (message.startsWith(QLatin1String("[EscPos] Khmer rendered")))
        ++gPaintedKhmerLines;
}

// A receipt paints each distinct Khmer line once, however many lines show it, and each line
// still carries the same raster as one painted alone.
TEST(EscPosRaster, AReceiptPaintsEachDistinctKhmerLineOnce)
{
    const QString names[] = {QStringLiteral("\u1780\u17B6\u17A0\u17D2\u179C\u17C1"), QStringLiteral("\u1793\u17C6\u1794\u17C9\u17B6\u1784")};
    ReceiptData receipt;
    receipt.receiptNumber = QStringLiteral("R-1");
    // Two names alternate over six items, so each appears on three lines.
    for (int i = 0; i < 6; ++i)
        receipt.items.append({names[i % 2], 1 + i, 1.5, 1.5 * (1 + i), std::nullopt});
    receipt.subtotal = receipt.total = 31.5;
    const PrinterConfig paper = rasterPaper(PaperWidth::mm80);
    const EscPosDriver driver;
    // The driver's debug messages must be switched on first, since a disabled category would never
    // reach the handler and the count would stay 0.
    QLoggingCategory::setFilterRules(QStringLiteral("zv.escpos.debug=true"));
    gPaintedKhmerLines = 0;
    const QtMessageHandler previous = qInstallMessageHandler(countPaintedKhmerLines);
    const QByteArray out = driver.receiptBytes(receipt, paper, std::nullopt);
    const int painted = gPaintedKhmerLines;
    // The previous handler goes back before any check runs, so the remaining output of the test
    // program is not swallowed.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QStringLiteral("zv.escpos.debug=false"));
    EXPECT_EQ(painted, 2);
    // Searching the receipt for the raster of a name painted alone shows that the repeated lines
    // carry complete and identical images, not just that painting was skipped.
    for (const QString &name : names)
        EXPECT_EQ(out.count(driver.renderKhmerAsImage(paper, name, 16)), 3);
}

TEST(EscPosRaster, ReductionThresholdsTheAverageOfEachFourByFourBlock)
{
    // Reduces one uniform 4 by 4 block to a single dot. The dot is the highest bit of its byte, so
    // black reads as 0x80.
    const auto one = [](uchar grey, uchar alpha) {
        const auto px = solid(4, 4, grey, alpha);
        return uchar(EscPosDriver::downsampleToMono(px.data(), 4, 4, 1, 1).at(0));
    };
    // An average below 160 prints black; 160 itself stays white.
    EXPECT_EQ(one(159, 255), 0x80);
    EXPECT_EQ(one(160, 255), 0x00);
    // Transparent black counts as white.
    EXPECT_EQ(one(0, 0), 0x00);

    // A 5x5 source: the last dot of each row and column covers only the edge pixels.
    std::vector<uchar> px = solid(5, 5, 255, 255);
    // Only the bottom-right pixel is black.
    const qsizetype corner = (4 * 5 + 4) * 4;
    // Only the three colours are cleared; alpha stays 255, so the pixel is solid black.
    px[corner] = px[corner + 1] = px[corner + 2] = 0;
    const QByteArray mono = EscPosDriver::downsampleToMono(px.data(), 5, 5, 2, 2);
    ASSERT_EQ(mono.size(), 2);
    EXPECT_EQ(uchar(mono.at(0)), 0x00);
    // The last dot covers that one pixel and is averaged over it alone, giving 0 and so black.
    // Divided over a full block with 15 white pixels it would come to 239 and vanish. As the
    // second dot of its row it is bit 0x40.
    EXPECT_EQ(uchar(mono.at(1)), 0x40);

    // Dots beyond the source stay white.
    const QByteArray wide = EscPosDriver::downsampleToMono(solid(4, 4, 0, 255).data(), 4, 4, 10, 1);
    EXPECT_EQ(wide, testing::bytes({0x80, 0x00}));
}

// The reduction as it was first written, per pixel in floating point. Canvases hold only
// grey pixels, for which the integer reduction must give the same dots.
QByteArray floatingPointReduction(const uchar *rgba, int srcWidth, int srcHeight, int dstWidth, int dstHeight)
{
    // Rows start on a byte boundary, so the width in dots is rounded up to whole bytes.
    const int rowBytes = (dstWidth + 7) / 8;
    QByteArray out(qsizetype(rowBytes) * dstHeight, '\0');
    for (int y = 0; y < dstHeight; ++y) {
        for (int x = 0; x < dstWidth; ++x) {
            int sum = 0;
            int count = 0;
            // The block is clipped at the edge of the source, and the count below holds just the
            // pixels actually read.
            for (int sy = y * 4; sy < qMin(y * 4 + 4, srcHeight); ++sy) {
                for (int sx = x * 4; sx < qMin(x * 4 + 4, srcWidth); ++sx) {
                    const uchar *px = rgba + (qsizetype(sy) * srcWidth + sx) * 4;
                    const int luma = int(std::floor(0.299 * px[0] + 0.587 * px[1] + 0.114 * px[2] + 0.5));
                    // Blends the pixel over white paper: full alpha keeps the luma, zero alpha
                    // gives 255. The division cuts off the fraction, and the integer version must
                    // agree with that to match at the threshold.
                    sum += (luma * px[3] + 255 * (255 - px[3])) / 255;
                    ++count;
                }
            }
            // A dot wholly outside the source has a count of zero; testing that first avoids
            // dividing by zero and leaves the dot white. Dots fill each byte from the highest bit
            // down.
            if (count > 0 && sum / count < 160)
                out[qsizetype(y) * rowBytes + x / 8] = char(out[qsizetype(y) * rowBytes + x / 8] | (0x80 >> (x % 8)));
        }
    }
    return out;
}

TEST(EscPosRaster, ReductionGivesTheSameDotsAsTheFloatingPointOneOnPaintedText)
{
    const QString text = QStringLiteral("\u179F\u17BC\u1798\u179F\u17D2\u179C\u17B6\u1782\u1798\u1793\u17CD "
                                        "ZV Inventory \u17A0\u17B6\u1784");
    struct Canvas {
        int width;
        int height;
        int pixelSize;
        bool bold;
        QColor background;
    };
    // Paper widths at four times their dots, and odd sizes that leave partial blocks;
    // white paper as the driver paints it, and a transparent one for the alpha path.
    const Canvas canvases[] = {
        {2304, 120, 64, false, Qt::white},
        {1536, 150, 88, true, Qt::white},
        {2303, 101, 72, false, Qt::white},
        {1538, 97, 56, true, Qt::transparent},
    };
    for (const Canvas &c : canvases) {
        QImage image(c.width, c.height, QImage::Format_RGBA8888);
        image.fill(c.background);
        {
            // The painter lives in its own scope so that it has finished before the pixels are
            // read.
            QPainter painter(&image);
            QFont font(khmerRasterFontFamily());
            font.setPixelSize(c.pixelSize);
            font.setBold(c.bold);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QRect(0, 8, c.width, c.height), Qt::TextWordWrap, text.repeated(3));
        }
        // Rounded up so that a partial block still gets a dot: 2303 pixels give 576 dots, the last
        // from 3 pixels, and 101 rows give 26, the last from a single row.
        const int dw = (c.width + 3) / 4;
        const int dh = (c.height + 3) / 4;
        const QByteArray expected = floatingPointReduction(image.constBits(), c.width, c.height, dw, dh);
        // At least one byte must be blank and one must hold ink. Otherwise a font that painted
        // nothing would make the comparison below pass on two empty images.
        ASSERT_GT(expected.count('\0'), 0);
        ASSERT_LT(expected.count('\0'), expected.size());
        EXPECT_EQ(EscPosDriver::downsampleToMono(image.constBits(), c.width, c.height, dw, dh), expected)
            << c.width << "x" << c.height;
    }

    // Random grey levels and alphas, dense enough to put many dots near the threshold.
    std::mt19937 random(7);
    std::vector<uchar> noise;
    for (int i = 0; i < 64 * 36; ++i) {
        // Grey runs from 120 to 199, on both sides of the threshold of 160. At least a third of
        // the pixels are meant to be opaque, and the others are lightened by their random alpha.
        const auto grey = uchar(120 + random() % 80);
        const auto alpha = uchar(random() % 3 == 0 ? 255 : random() % 256);
        noise.insert(noise.end(), {grey, grey, grey, alpha});
    }
    EXPECT_EQ(EscPosDriver::downsampleToMono(noise.data(), 64, 36, 16, 9),
              floatingPointReduction(noise.data(), 64, 36, 16, 9));
}

// The Khmer raster as it was first built: the whole paper width painted at four times
// its dots, then the floating-point reduction.
QByteArray fullWidthRaster(PaperWidth paperWidth, const QString &text, const QString &rightText, double fontSize,
                           bool bold, Qt::Alignment align)
{
    // Follows the driver's measurements: canvas pixels are four to a dot, and the font size is
    // scaled by the same factor.
    const int dots = paperDots(paperWidth);
    const int width = dots * 4;
    const double scaled = fontSize * 4;
    QFont font(khmerRasterFontFamily());
    font.setPixelSize(qMax(1, qRound(scaled)));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    font.setKerning(true);
    // Layouts are kept until all text is measured, because the canvas cannot be created before its
    // height is known.
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    // Lays out text one paragraph per line break, stacking them downwards from 0, and returns the
    // height reached. The lines get the full canvas width, which is what centring and right
    // alignment refer to.
    const auto layOut = [&](const QString &paragraphs, Qt::Alignment alignment, bool wrap) {
        QTextOption option(alignment);
        option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        qreal y = 0;
        for (const QString &paragraph : paragraphs.split(QLatin1Char('\n'))) {
            auto layout = std::make_unique<QTextLayout>(paragraph, font);
            layout->setTextOption(option);
            layout->beginLayout();
            // Lines can be created only between beginLayout and endLayout. The width is set first
            // because it decides how much text the line takes, and the height is read after that.
            for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
                line.setLineWidth(width);
                line.setPosition(QPointF(0, y));
                y += line.height();
            }
            layout->endLayout();
            layouts.push_back(std::move(layout));
        }
        return y;
    };
    // A row with right-hand text holds two layouts that both start at the top and do not wrap, so
    // the taller one decides the height. The alignment argument applies only to single texts.
    const qreal textHeight = rightText.isEmpty()
                                 ? layOut(text, align, true)
                                 : qMax(layOut(text, Qt::AlignLeft, false), layOut(rightText, Qt::AlignRight, false));
    // The margins are 0.15 and 0.2 of the scaled font size, each rounded up. At size 18 the scaled
    // size is 72, which gives 11 pixels above and 15 below.
    const int top = int(std::ceil(0.15 * scaled));
    const int height = top + qMax(int(std::ceil(textHeight)), 1) + int(std::ceil(0.2 * scaled));
    QImage canvas(width, height, QImage::Format_RGBA8888);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(Qt::black);
        for (const auto &layout : layouts)
            layout->draw(&painter, QPointF(0, top));
    }
    // The last rows of the canvas may fill only part of a block and still get a row of dots.
    const int rows = (height + 3) / 4;
    return EscPosDriver::cmdRasterImage(floatingPointReduction(canvas.constBits(), width, height, dots, rows),
                                        (dots + 7) / 8, rows);
}

TEST(EscPosRaster, KhmerRastersAreTheSameBytesAsTheFullWidthFloatingPointOnes)
{
    const QString item = QStringLiteral("\u1780\u17B6\u17A0\u17D2\u179C\u17C1\u1791\u17B9\u1780\u1780\u1780");
    const QString welcome = QStringLiteral("\u179F\u17BC\u1798\u179F\u17D2\u179C\u17B6\u1782\u1798\u1793\u17CD"
                                           "\u1798\u1780\u1780\u17B6\u1793\u17CB\nZV Inventory \u17A0\u17B6\u1784");
    struct Case {
        PaperWidth paper;
        QString text;
        QString rightText;
        double size;
        bool bold;
        EscPosAlign align;
    };
    // Together the cases cover both paper widths, the three alignments, bold and normal weight, a
    // line break inside the text, a long repeated text, and a two-column row where only the right
    // side is Khmer.
    const Case cases[] = {
        {PaperWidth::mm80, item, QString(), 16, false, EscPosAlign::left},
        {PaperWidth::mm58, welcome, QString(), 22, false, EscPosAlign::center},
        {PaperWidth::mm80, QStringLiteral("\u17A0\u17B6\u1784 ZV Inventory"), QString(), 26, true, EscPosAlign::right},
        {PaperWidth::mm58, item + QLatin1Char(' ') + item.repeated(4), QString(), 18, true, EscPosAlign::center},
        {PaperWidth::mm80, QStringLiteral("Total Riels"), QStringLiteral("\u17DB41,000"), 18, false,
         EscPosAlign::left},
    };
    const EscPosDriver driver;
    for (const Case &c : cases) {
        const Qt::Alignment align = c.align == EscPosAlign::center  ? Qt::AlignHCenter
                                    : c.align == EscPosAlign::right ? Qt::AlignRight
                                                                    : Qt::AlignLeft;
        // Right-hand text selects the two-column function, as it selects the two-layout branch in
        // the reference.
        const QByteArray actual =
            c.rightText.isEmpty() ? driver.renderKhmerAsImage(rasterPaper(c.paper), c.text, c.size, c.bold, c.align)
                                  : driver.renderRasterRow(rasterPaper(c.paper), c.text, c.rightText, c.size, c.bold);
        // The header is part of the comparison, so the raster's height must agree as well as its
        // dots.
        EXPECT_EQ(actual, fullWidthRaster(c.paper, c.text, c.rightText, c.size, c.bold, align))
            << c.text.toStdString();
    }
}

TEST(EscPosRaster, FullSizeConversionNeedsAlpha16AndLumaUpTo128)
{
    // Converts a single pixel without reduction; black is again the highest bit.
    const auto dot = [](uchar grey, uchar alpha) {
        return uchar(EscPosDriver::convertRgbaToMono(solid(1, 1, grey, alpha).data(), 1, 1).at(0));
    };
    EXPECT_EQ(dot(0, 15), 0x00);
    // Alpha only decides whether a pixel counts and does not lighten it. Blended over white, as in
    // the reduction, this pixel would come to 247 and stay white.
    EXPECT_EQ(dot(128, 16), 0x80);
    EXPECT_EQ(dot(129, 255), 0x00);
    // Luma is rounded half up: 299 x 72 + 587 x 170 + 114 x 63 is exactly 128.5 x 1000.
    const uchar halfway[] = {72, 170, 63, 255};
    // The luma of 128.5 becomes 129, just past the limit of 128, so the dot is white. Cutting off
    // the fraction would have made it black.
    EXPECT_EQ(uchar(EscPosDriver::convertRgbaToMono(halfway, 1, 1).at(0)), 0x00);

    // Ten dots a row take two bytes; the bits past the width stay clear.
    const QByteArray mono = EscPosDriver::convertRgbaToMono(solid(10, 2, 0, 255).data(), 10, 2);
    EXPECT_EQ(mono, testing::bytes({0xFF, 0xC0, 0xFF, 0xC0}));
}

TEST(EscPosRaster, ImageFilesAreDecodedAtTheAskedSize)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logo.png"));
    QImage image(100, 50, QImage::Format_RGBA8888);
    image.fill(Qt::white);
    for (int x = 0; x < 50; ++x)
        for (int y = 0; y < 50; ++y)
            image.setPixelColor(x, y, Qt::black);
    ASSERT_TRUE(image.save(path));

    const EscPosDriver driver;
    // The 100 by 50 picture comes out 40 dots wide and 20 rows high, the same proportions. In the
    // header these are 5 bytes and 20 rows.
    const QByteArray out = driver.renderImagePathAsRaster(path, 20, 40);
    EXPECT_EQ(out.left(8), testing::bytes({29, 118, 48, 0, 5, 0, 20, 0}));
    ASSERT_EQ(out.size(), 8 + 5 * 20);
    // Left half black, right half white.
    EXPECT_EQ(out.mid(8, 5), testing::bytes({0xFF, 0xFF, 0xF0, 0x00, 0x00}));

    // A missing file, a blank path and a file that is no image each give empty output, so not even
    // a header is sent for a picture that cannot be printed.
    EXPECT_EQ(driver.renderImagePathAsRaster(dir.filePath(QStringLiteral("gone.png")), 20, 40), QByteArray());
    EXPECT_EQ(driver.renderImagePathAsRaster(QStringLiteral("  "), 20, 40), QByteArray());

    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    // Closing writes the buffered text to disk before the driver opens the file.
    file.close();
    EXPECT_EQ(driver.renderImagePathAsRaster(broken, 20, 40), QByteArray());
}

} // namespace
} // namespace zv
