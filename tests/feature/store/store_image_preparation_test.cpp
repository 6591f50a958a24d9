/*
 * Checks that prepareStoreImage turns pictures upright, limits their width and writes JPEG, with
 * Qt's own reader as the reference. Each case paints a source, encodes it, adds an orientation tag
 * where needed and writes it to a temporary folder. The prepared result is then compared by size
 * and by mean colour difference, both in memory and as read back from disk. A file that only
 * begins like a JPEG has to be refused.
 */
#include "feature/store/data/services/store_image_preparation.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace zv {
namespace {

QImage storePrepSource(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(0x1E, 0x88, 0xE5));
    gradient.setColorAt(1, QColor(0xF5, 0x7C, 0x00));
    painter.fillRect(image.rect(), gradient);
    // A dark block at the top left shows which way the picture is turned.
    painter.fillRect(QRect(0, 0, size.width() / 4, size.height() / 4), Qt::black);
    return image;
}

// The mean difference of the channels of two pictures of one size, 0..255.
double storePrepDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    // Every seventh pixel each way is enough for a mean: 1920 x 1440 gives 275 x 206 = 56650
    // pixels. The second picture must be at least as large as the first, since it is read at the
    // same coordinates.
    const int step = 7;
    int samples = 0;
    for (int y = 0; y < a.height(); y += step)
        for (int x = 0; x < a.width(); x += step) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            samples += 3;
        }
    return sum / samples;
}

// The JPEG with an Exif orientation tag (1..8) put in front of its other segments.
QByteArray storePrepWithOrientation(const QByteArray &jpeg, int orientation)
{
    // The literal is split after \x22 because a hex escape takes in every hex digit that follows,
    // and the E of Exif is one.
    static const char head[] = "\xFF\xE1\x00\x22"
                               "Exif\x00\x00"
                               "MM\x00\x2A\x00\x00\x00\x08"
                               "\x00\x01"
                               "\x01\x12\x00\x03\x00\x00\x00\x01";
    // The explicit length keeps the zero bytes inside the literal, where a plain C string would
    // end, and drops only the terminating one.
    QByteArray segment(head, sizeof(head) - 1);
    segment.append('\0').append(static_cast<char>(orientation)).append(QByteArray(6, '\0'));
    // The segment goes between the two-byte marker that starts a JPEG and the rest of the data.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// One source picture and what should become of it: size is as stored in the file, expected is as
// seen after the turn.
struct StorePrepCase {
    const char *name;
    QSize size;
    const char *format;
    int orientation; // the Exif tag's value, 1 upright
    QImageIOHandler::Transformations turn;
    QSize expected;
    bool progressive = false;
    bool grey = false;
};

TEST(StoreImagePreparation, APhotoIsWrittenAtTheReducedSizeLookingAsQtWouldReadIt)
{
    // The width limit applies after the turn. Stored 4000 x 3000 upright becomes 1920 x 1440, but
    // tagged 6 it is seen as 3000 x 4000 and becomes 1920 x 2560. For the odd width, 2000 * 1920 /
    // 3001 = 1279.6 rounds to 1280. A picture of 1200 x 800 is not enlarged.
    const StorePrepCase cases[] = {
        {"phone photo", {4000, 3000}, "jpeg", 1, QImageIOHandler::TransformationNone, {1920, 1440}},
        {"odd width", {3001, 2000}, "jpeg", 1, QImageIOHandler::TransformationNone, {1920, 1280}},
        {"portrait by its tag", {4000, 3000}, "jpeg", 6, QImageIOHandler::TransformationRotate90, {1920, 2560}},
        {"portrait the other way", {4000, 3000}, "jpeg", 8, QImageIOHandler::TransformationRotate270, {1920, 2560}},
        {"mirrored and portrait", {4000, 3000}, "jpeg", 7, QImageIOHandler::TransformationMirrorAndRotate90, {1920, 2560}},
        {"upside down", {4000, 3000}, "jpeg", 3, QImageIOHandler::TransformationRotate180, {1920, 1440}},
        {"mirrored", {4000, 3000}, "jpeg", 2, QImageIOHandler::TransformationMirror, {1920, 1440}},
        {"progressive", {4000, 3000}, "jpeg", 1, QImageIOHandler::TransformationNone, {1920, 1440}, true},
        {"grey", {4000, 3000}, "jpeg", 1, QImageIOHandler::TransformationNone, {1920, 1440}, false, true},
        {"already small", {1200, 800}, "jpeg", 1, QImageIOHandler::TransformationNone, {1200, 800}},
        {"a png", {2400, 1200}, "png", 1, QImageIOHandler::TransformationNone, {1920, 960}},
    };
    QTemporaryDir dir;
    for (const StorePrepCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = dir.filePath(QStringLiteral("source-%1.%2").arg(QLatin1String(c.name), QLatin1String(c.format)));
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, c.format);
        writer.setQuality(92);
        writer.setProgressiveScanWrite(c.progressive);
        const QImage picture = storePrepSource(c.size);
        ASSERT_TRUE(writer.write(c.grey ? picture.convertToFormat(QImage::Format_Grayscale8) : picture));
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.orientation == 1 ? encoded : storePrepWithOrientation(encoded, c.orientation));
        file.close();
        QImageReader check(source);
        check.setAutoTransform(true);
        // Proves that Qt reads the added tag as the case states, so a badly built source cannot
        // pass for a fault in the preparation.
        ASSERT_EQ(check.transformation(), c.turn);

        const PreparedStoreImage prepared = prepareStoreImage(source, kStoreBannerMaxWidth, dir.path());
        QImageReader written(prepared.path);
        EXPECT_EQ(written.format(), QByteArray("jpeg"));
        EXPECT_EQ(written.size(), c.expected);
        EXPECT_EQ(prepared.image.size(), c.expected);

        QImageReader reference(source);
        reference.setAutoTransform(true);
        // Qt's 270 degree and mirrored 90 degree values contain the Rotate90 bit, so this one test
        // covers every case that swaps width and height.
        const bool turned = c.turn.testFlag(QImageIOHandler::TransformationRotate90);
        // The reader scales before it turns, so 1920 x 2560 is requested as 2560 x 1920.
        reference.setScaledSize(turned ? c.expected.transposed() : c.expected);
        const QImage expected = reference.read().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(expected.size(), c.expected);
        EXPECT_LT(storePrepDifference(prepared.image, expected), 4.0);
        // The looser limit leaves room for what the JPEG encoding loses on the way to disk.
        EXPECT_LT(storePrepDifference(QImage(prepared.path).convertToFormat(QImage::Format_RGB32), expected), 6.0);
    }
}

TEST(StoreImagePreparation, AFileThatIsNoPictureIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("not-a-photo.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Both the name and the first bytes suggest a JPEG, so the refusal has to come from trying to
    // read the picture.
    file.write("\xFF\xD8\xFF\xE0 this is not a picture");
    file.close();
    EXPECT_THROW(prepareStoreImage(path, kStoreBannerMaxWidth, dir.path()), std::runtime_error);
}

} // namespace
} // namespace zv
