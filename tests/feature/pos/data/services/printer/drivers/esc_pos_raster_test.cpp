/*
 * Checks the byte streams EscPosDriver produces for text and pictures. Text and file tests call
 * the driver's render methods and inspect the result, either directly or through rasterBlocks,
 * which splits output into raster commands with offset, byte width and height. The two pixel
 * converters are tested without a printer or font, on small RGBA buffers built by solid, so their
 * expected bytes are exact. Khmer rendering depends on fonts, so its tests compare sizes and
 * counts instead of exact pixels.
 */
#include "feature/pos/data/services/printer/drivers/esc_pos_driver.h"

#include "feature/pos/esc_pos_test_support.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace zv {
namespace {

using testing::rasterBlocks;

PrinterConfig paper(PaperWidth width)
{
    PrinterConfig c;
    c.paperWidth = width;
    return c;
}

// Builds tightly packed RGBA, four bytes per pixel with no row padding. Red, green and blue are
// equal, so the luma is the grey value itself and a threshold can be hit exactly.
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
    // The raster spans the whole paper however short the text is: 72 bytes are 576 dots on 80 mm
    // paper and 48 bytes are 384 dots on 58 mm.
    for (const auto &[width, bytesPerRow] : {std::pair{PaperWidth::mm80, 72}, std::pair{PaperWidth::mm58, 48}}) {
        const QString hello = QStringLiteral("\u179F\u17BD\u179F\u17D2\u178F\u17B8");
        const QByteArray out = driver.renderKhmerAsImage(paper(width), hello, 18);
        ASSERT_GE(out.size(), 8);
        EXPECT_EQ(out.left(4), testing::bytes({29, 118, 48, 0}));
        const auto blocks = rasterBlocks(out);
        // ASSERT rather than EXPECT, because first() on an empty list is undefined and must not be
        // reached.
        ASSERT_EQ(blocks.size(), 1);
        EXPECT_EQ(blocks.first().offset, 0);
        EXPECT_EQ(blocks.first().widthBytes, bytesPerRow);
        // Margins of 11 + 15 canvas pixels around the text line, reduced 4:1.
        EXPECT_GT(blocks.first().height, (11 + 15) / 4);
        // Eight header bytes plus the rows account for the entire output, so no line feed or other
        // command may follow the raster.
        EXPECT_EQ(out.size(), 8 + qsizetype(bytesPerRow) * blocks.first().height);
        // Something was drawn.
        EXPECT_GT(out.mid(8).count('\0'), 0);
        // Together with the line above, this demands at least one all-white byte and at least one
        // byte with a black dot, ruling out both a blank and a solid block.
        EXPECT_LT(out.mid(8).count('\0'), out.size() - 8);
    }
}

TEST(EscPosRaster, LongKhmerTextWrapsIntoOneTallerRaster)
{
    const EscPosDriver driver;
    const QString word = QStringLiteral("\u179F\u17BC\u1798\u179F\u17D2\u179C\u17B6\u1782\u1798\u1793\u17CD ");
    // Returns -1 unless there is exactly one block, so text split over several rasters fails the
    // comparisons below instead of passing on its first piece.
    const auto height = [&driver](const QString &text) {
        const auto blocks = rasterBlocks(driver.renderKhmerAsImage(paper(PaperWidth::mm58), text, 22));
        return blocks.size() == 1 ? blocks.first().height : -1;
    };
    const int one = height(word);
    const int many = height(word.repeated(12));
    ASSERT_GT(one, 0);
    // Doubling the single-line height also doubles its margins, so a raster that merely wraps onto
    // a second line under the same margins would not pass.
    EXPECT_GT(many, one * 2);
}

TEST(EscPosRaster, SmartTextKeepsLatinAsTextAndTurnsAnyKhmerIntoARaster)
{
    const EscPosDriver driver;
    ReceiptTemplateElement e;
    EXPECT_EQ(driver.renderTextSmart(paper(PaperWidth::mm80), QStringLiteral("Street 51"), e),
              QByteArray("Street 51\n"));
    // Blank text yields nothing at all, not even the newline that ends a Latin line.
    EXPECT_EQ(driver.renderTextSmart(paper(PaperWidth::mm80), QStringLiteral("  \t "), e), QByteArray());

    const QByteArray khmer = driver.renderTextSmart(paper(PaperWidth::mm80), QStringLiteral("Street 51 \u1780"), e);
    ASSERT_EQ(rasterBlocks(khmer).size(), 1);
    // One Khmer character moves the whole line into the raster; the Latin part must not also be
    // sent as text, or it would print twice.
    EXPECT_FALSE(khmer.contains("Street"));

    // The element's size is clamped to 12..34: 100 paints like 34, not larger.
    e.fontSize = 100;
    const QString ka = QStringLiteral("\u1780");
    const auto clamped = rasterBlocks(driver.renderTextSmart(paper(PaperWidth::mm80), ka, e));
    const auto at34 = rasterBlocks(driver.renderKhmerAsImage(paper(PaperWidth::mm80), ka, 34));
    ASSERT_EQ(clamped.size(), 1);
    ASSERT_EQ(at34.size(), 1);
    EXPECT_EQ(clamped.first().height, at34.first().height);
}

TEST(EscPosRaster, ReductionThresholdsTheAverageOfEachFourByFourBlock)
{
    const auto one = [](uchar grey, uchar alpha) {
        const auto px = solid(4, 4, grey, alpha);
        return uchar(EscPosDriver::downsampleToMono(px.data(), 4, 4, 1, 1).at(0));
    };
    // The cut lies between 159 and 160: an average below 160 prints. The first dot of a row is the
    // highest bit of its byte, hence 0x80.
    EXPECT_EQ(one(159, 255), 0x80);
    EXPECT_EQ(one(160, 255), 0x00);
    // Transparent black counts as white.
    EXPECT_EQ(one(0, 0), 0x00);

    // A 5x5 source: the last dot of each row and column covers only the edge pixels.
    std::vector<uchar> px = solid(5, 5, 255, 255);
    // Only the bottom-right pixel is black.
    const qsizetype corner = (4 * 5 + 4) * 4;
    // The index is (4 * 5 + 4) * 4 = 96, so bytes 96 to 98 are cleared while alpha at 99 stays
    // 255, giving opaque black.
    px[corner] = px[corner + 1] = px[corner + 2] = 0;
    const QByteArray mono = EscPosDriver::downsampleToMono(px.data(), 5, 5, 2, 2);
    ASSERT_EQ(mono.size(), 2);
    EXPECT_EQ(uchar(mono.at(0)), 0x00);
    // The last dot averages just the one pixel it covers and turns black. Averaged with 15 white
    // pixels it would be about 239 and stay white. It is the second dot of its row, hence 0x40.
    EXPECT_EQ(uchar(mono.at(1)), 0x40);

    // Dots beyond the source stay white.
    const QByteArray wide = EscPosDriver::downsampleToMono(solid(4, 4, 0, 255).data(), 4, 4, 10, 1);
    EXPECT_EQ(wide, testing::bytes({0x80, 0x00}));
}

TEST(EscPosRaster, FullSizeConversionNeedsAlpha16AndLumaUpTo128)
{
    const auto dot = [](uchar grey, uchar alpha) {
        // The temporary vector lives until the end of the full expression, so the pointer from
        // data() stays valid during the call. Storing that pointer in a variable first would leave
        // it dangling.
        return uchar(EscPosDriver::convertRgbaToMono(solid(1, 1, grey, alpha).data(), 1, 1).at(0));
    };
    EXPECT_EQ(dot(0, 15), 0x00);
    // Alpha is a cut-off here and is not blended: grey 128 at alpha 16 over white would be about
    // 247, yet the dot prints.
    EXPECT_EQ(dot(128, 16), 0x80);
    EXPECT_EQ(dot(129, 255), 0x00);

    // Ten dots a row take two bytes; the bits past the width stay clear.
    const QByteArray mono = EscPosDriver::convertRgbaToMono(solid(10, 2, 0, 255).data(), 10, 2);
    // Each row starts on a new byte: eight dots fill 0xFF and the remaining two set the top bits
    // of 0xC0.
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
    const QByteArray out = driver.renderImagePathAsRaster(path, 20, 40);
    // The header gives 5 bytes per row, so 40 dots, and 20 rows. That keeps the 2:1 shape of the
    // 100 by 50 source.
    EXPECT_EQ(out.left(8), testing::bytes({29, 118, 48, 0, 5, 0, 20, 0}));
    ASSERT_EQ(out.size(), 8 + 5 * 20);
    // Left half black, right half white.
    EXPECT_EQ(out.mid(8, 5), testing::bytes({0xFF, 0xFF, 0xF0, 0x00, 0x00}));

    // A missing file, a blank path and undecodable content all give an empty array rather than a
    // header without rows.
    EXPECT_EQ(driver.renderImagePathAsRaster(dir.filePath(QStringLiteral("gone.png")), 20, 40), QByteArray());
    EXPECT_EQ(driver.renderImagePathAsRaster(QStringLiteral("  "), 20, 40), QByteArray());

    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    // Closing flushes QFile's buffer; without it the driver might read an empty file instead of
    // the bad bytes.
    file.close();
    EXPECT_EQ(driver.renderImagePathAsRaster(broken, 20, 40), QByteArray());
}

} // namespace
} // namespace zv
