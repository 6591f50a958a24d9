/*
 * Builds JPEG files in memory, reduces them with `reduceJpeg`, and checks that the number of bands
 * sharing the work never shows in the result, that a colour profile survives, and that unreadable
 * input gives no value. The band test takes a one-band run as its reference and compares the runs
 * with more bands against it, both as pixels and as encoded bytes.
 */
#include "feature/store/data/services/jpeg_reduction.h"

#include "support/jpeg_files.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <gtest/gtest.h>

#include <optional>

namespace zv {
namespace {

// A picture with detail in every row and column, so that a row decoded or blended wrongly
// where two bands meet changes the result.
QByteArray jpegReductionPhoto(QSize size, QColorSpace colourSpace = {})
{
    QImage photo(size, QImage::Format_RGB32);
    // Each channel wraps at 256, which gives steep edges: at y = 0, red is 252 for x = 36 and 3
    // for x = 37.
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x * 7 + y) & 255, (y * 5) & 255, ((x ^ y) * 3) & 255);
    }
    // The default colour space is an invalid one, so a photo made without the argument carries no
    // profile.
    photo.setColorSpace(colourSpace);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(92);
    writer.write(photo);
    return bytes;
}

// `target` is the size before `turn` is applied, so a quarter turn swaps the width and height of
// the result.
struct JpegBandCase {
    const char *name;
    QByteArray file;
    QSize target;
    QImageIOHandler::Transformations turn = QImageIOHandler::TransformationNone;
};

// The picture is encoded twice, first by the photo helper and then with `options`. The loss from
// the first pass does not matter, as results are only compared with others from the same file.
QByteArray jpegReductionFile(QSize size, const JpegFileOptions &options)
{
    return jpegFileOf(QImage::fromData(jpegReductionPhoto(size)), options);
}

TEST(JpegReduction, HowManyDecodersShareTheFileChangesNoPixelAndNoByte)
{
    QByteArray damaged = jpegReductionPhoto({1000, 750});
    // Flips bits in 64 bytes two thirds of the way in, far past the headers, so the file still
    // opens and only its picture data is wrong.
    for (qsizetype i = damaged.size() * 2 / 3; i < damaged.size() * 2 / 3 + 64; ++i)
        damaged[i] = static_cast<char>(damaged[i] ^ 0x33);
    // Entries that name no turn are left upright. In the second, even an eighth of 2000 columns is
    // 250, about 2.08 for each of the 120 wanted.
    const JpegBandCase cases[] = {
        {"a reduction by less than half", jpegReductionPhoto({1000, 750}), {480, 360}},
        // More than two source rows and columns for each target pixel.
        {"a reduction past an eighth", jpegReductionPhoto({2000, 1500}), {120, 90}},
        {"turned once whole", jpegReductionPhoto({1000, 750}), {480, 360}, QImageIOHandler::TransformationRotate90},
        // Decoded at full and at six eighths of the size, where the codec smooths the colour of
        // each row into the rows beside it.
        {"a reduction by a tenth", jpegReductionPhoto({1000, 750}), {900, 675}},
        {"a reduction by a third", jpegReductionPhoto({1000, 750}), {700, 525}},
        {"tables made for the picture", jpegReductionFile({1000, 750}, {.optimizedTables = true}), {480, 360}},
        {"4:4:4", jpegReductionFile({1000, 750}, {.lumaH = 1, .lumaV = 1}), {700, 525}},
        {"one component", jpegReductionFile({1000, 750}, {.grey = true}), {480, 360}},
        // Files the walk leaves to the codec's own skipping.
        {"restart markers", jpegReductionFile({1000, 750}, {.restartRows = 3}), {480, 360}},
        {"progressive", jpegReductionFile({1000, 750}, {.progressive = true}), {480, 360}},
        {"damaged data", damaged, {480, 360}},
    };
    for (const JpegBandCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ReducedJpeg> alone = reduceJpeg(c.file, c.target, c.turn, 85, 1);
        ASSERT_TRUE(alone.has_value());
        // For the turned case 480 by 360 becomes 360 by 480.
        const QSize upright = c.turn.testFlag(QImageIOHandler::TransformationRotate90) ? c.target.transposed() : c.target;
        EXPECT_EQ(alone->image.size(), upright);
        EXPECT_EQ(QImage::fromData(alone->jpeg).size(), upright);
        // Some counts do not divide the target height, such as 7 into 360, so the band edges fall
        // on different rows from run to run.
        for (int bands : {2, 3, 4, 5, 7}) {
            SCOPED_TRACE(bands);
            const std::optional<ReducedJpeg> shared = reduceJpeg(c.file, c.target, c.turn, 85, bands);
            ASSERT_TRUE(shared.has_value());
            // The match is exact, with no tolerance, so neither the decoding and scaling nor the
            // encoding may depend on the split.
            EXPECT_TRUE(shared->image == alone->image);
            EXPECT_EQ(shared->jpeg, alone->jpeg);
        }
    }
}

TEST(JpegReduction, APhotoKeepsItsColourProfile)
{
    const QByteArray photo = jpegReductionPhoto({800, 600}, QColorSpace(QColorSpace::DisplayP3));
    const std::optional<ReducedJpeg> reduced = reduceJpeg(photo, {400, 300}, QImageIOHandler::TransformationNone, 85);
    ASSERT_TRUE(reduced.has_value());
    // The profile is checked on the image and again in the encoded bytes, since either could lose
    // it alone.
    EXPECT_EQ(reduced->image.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    EXPECT_EQ(QImage::fromData(reduced->jpeg).colorSpace(), QColorSpace(QColorSpace::DisplayP3));
}

TEST(JpegReduction, AFileTheCodecCannotReadGivesNothing)
{
    const QByteArray photo = jpegReductionPhoto({800, 600});
    // A real file cut after 200 bytes, the opening bytes of a JPEG followed by text, and no bytes
    // at all. Damage further in, as in the band test, still gives a picture.
    const QByteArray cases[] = {photo.left(200), QByteArray("\xFF\xD8\xFF\xE0 not a picture"), QByteArray()};
    for (const QByteArray &bytes : cases)
        EXPECT_FALSE(reduceJpeg(bytes, {400, 300}, QImageIOHandler::TransformationNone, 85).has_value());
}

} // namespace
} // namespace zv
