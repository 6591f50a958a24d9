/*
 * Runs made-up pictures through the in-memory, file and off-thread ways of preparing a picture and
 * decodes what comes back. One helper draws a picture, another encodes it as JPEG or PNG, and a
 * third adds an orientation tag to the JPEG bytes; the tests then compare size, name, type and
 * pixels with what is expected. Qt's own image reader serves as the reference for photos that must
 * be turned and scaled. The fixture loads the translations before each test, because refusals are
 * compared with translated texts.
 */
#include "core/utils/picture_preparation.h"

#include "core/errors/app_exception.h"
#include "core/services/translator.h"
#include "core/utils/media_types.h"
#include "support/wait.h"

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace zv {
namespace {

// The gradient differs along both axes and the block sits in one corner, so a wrong turn or
// mirroring moves colours and shows up in the pixel comparison. For 2000x1500 the block is
// 500x375. The gradient covers the whole image first, which matters because a new QImage holds
// undefined pixels.
QImage pictureSource(QSize size)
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
double pictureDifference(const QImage &a, const QImage &b)
{
    // Looks at every seventh pixel in both directions to keep the comparison quick: a 960x720
    // picture gives 138 x 103 points and 42642 channel samples. The second picture must be at
    // least as large as the first, and the first must not be empty, or the final division would be
    // by zero.
    double sum = 0;
    int samples = 0;
    for (int y = 0; y < a.height(); y += 7)
        for (int x = 0; x < a.width(); x += 7) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            samples += 3;
        }
    return sum / samples;
}

// The JPEG with an Exif orientation tag (1..8) put in front of its other segments.
QByteArray withOrientation(const QByteArray &jpeg, int orientation)
{
    // An APP1 segment holding a big-endian TIFF block with one entry, tag 0x0112 of type SHORT.
    // The length 0x0022 is 34: 2 for the length itself, 6 for the Exif mark, 8 for the TIFF
    // header, 2 for the entry count, 12 for the entry and 4 for the next-directory offset. The
    // literal is split after \x22 because the E that follows would be read as another hex digit.
    static const char head[] = "\xFF\xE1\x00\x22"
                               "Exif\x00\x00"
                               "MM\x00\x2A\x00\x00\x00\x08"
                               "\x00\x01"
                               "\x01\x12\x00\x03\x00\x00\x00\x01";
    // The size is given explicitly since the text contains zero bytes; the minus one drops the
    // terminator the compiler adds.
    QByteArray segment(head, sizeof(head) - 1);
    // The value is a big-endian short, so 6 becomes 00 06. The six zeros after it are two bytes of
    // padding in the value field and the four-byte offset that says no further directory follows.
    segment.append('\0').append(static_cast<char>(orientation)).append(QByteArray(6, '\0'));
    // The first two bytes are the start-of-image marker, which has to stay in front of every
    // segment.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray encoded(const QImage &image, const char *format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(92);
    writer.setProgressiveScanWrite(progressive);
    // EXPECT is used because gtest's ASSERT macros return without a value and so cannot stand in a
    // function that returns one.
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

// An empty result means that nothing was refused. Exceptions of other types pass through and fail
// the calling test.
QString refusalOf(const QByteArray &data, const QString &name)
{
    try {
        (void)preparePicture(data, name, {});
    } catch (const ValidationException &e) {
        return e.message();
    }
    return {};
}

struct PrepCase {
    const char *name;
    QSize size;
    const char *format;
    int orientation; // the Exif tag's value, 1 upright
    QImageIOHandler::Transformations turn;
    // The size after turning. The limit applies to the width of the upright picture, not to its
    // longer side: 2000x1500 with tag 6 stands as 1500x2000 and becomes 960x1280.
    QSize expected;
    bool progressive = false;
    bool grey = false;
};

// The texts are the English ones the console ships.
class PicturePreparation : public ::testing::Test {
protected:
    void SetUp() override { Translator::instance().load(); }
};

TEST_F(PicturePreparation, APhotoComesOutTurnedAndReducedLookingAsTheCodecReadsIt)
{
    // The odd width checks rounding: 1000 * 960 / 1501 is 639.6, so the height is 640. The 600x400
    // picture is below the limit and must not be enlarged.
    const PrepCase cases[] = {
        {"phone photo", {2000, 1500}, "jpeg", 1, QImageIOHandler::TransformationNone, {960, 720}},
        {"odd width", {1501, 1000}, "jpeg", 1, QImageIOHandler::TransformationNone, {960, 640}},
        {"portrait by its tag", {2000, 1500}, "jpeg", 6, QImageIOHandler::TransformationRotate90, {960, 1280}},
        {"portrait the other way", {2000, 1500}, "jpeg", 8, QImageIOHandler::TransformationRotate270, {960, 1280}},
        {"mirrored and portrait", {2000, 1500}, "jpeg", 7, QImageIOHandler::TransformationMirrorAndRotate90, {960, 1280}},
        {"upside down", {2000, 1500}, "jpeg", 3, QImageIOHandler::TransformationRotate180, {960, 720}},
        {"progressive", {2000, 1500}, "jpeg", 1, QImageIOHandler::TransformationNone, {960, 720}, true},
        {"grey", {2000, 1500}, "jpeg", 1, QImageIOHandler::TransformationNone, {960, 720}, false, true},
        {"already small", {600, 400}, "jpeg", 1, QImageIOHandler::TransformationNone, {600, 400}},
        {"a png", {1200, 600}, "png", 1, QImageIOHandler::TransformationNone, {960, 480}},
    };
    for (const PrepCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage picture = pictureSource(c.size);
        QByteArray bytes = encoded(c.grey ? picture.convertToFormat(QImage::Format_Grayscale8) : picture, c.format, c.progressive);
        if (c.orientation != 1)
            bytes = withOrientation(bytes, c.orientation);

        const PreparedPicture prepared = preparePicture(bytes, QStringLiteral("photo.%1").arg(QLatin1String(c.format)), {960, 85});
        // QBuffer takes a pointer to a non-const array, hence the cast; the buffer is only read
        // from here.
        QBuffer written(const_cast<QByteArray *>(&prepared.bytes));
        QImageReader reader(&written);
        EXPECT_EQ(reader.format(), QByteArray("jpeg"));
        EXPECT_EQ(reader.size(), c.expected);
        EXPECT_EQ(prepared.image.size(), c.expected);
        EXPECT_EQ(prepared.fileName, u"photo.jpg");
        EXPECT_EQ(prepared.contentType, QByteArray("image/jpeg"));

        QBuffer source(&bytes);
        QImageReader reference(&source);
        reference.setAutoTransform(true);
        // Confirms that Qt reads the hand-made tag as the case says; without this a malformed
        // segment would leave the reference unturned and the comparison below meaningless.
        ASSERT_EQ(reference.transformation(), c.turn);
        // The 90-degree bit is also part of the 270-degree and the mirrored-and-turned values, so
        // this one test covers tags 6, 7 and 8.
        const bool turned = c.turn.testFlag(QImageIOHandler::TransformationRotate90);
        // The reader scales before it turns, so the size has to be given as stored: for an
        // expected 960x1280 it scales to 1280x960 and then turns.
        reference.setScaledSize(turned ? c.expected.transposed() : c.expected);
        const QImage expected = reference.read().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(expected.size(), c.expected);
        EXPECT_LT(pictureDifference(prepared.image.convertToFormat(QImage::Format_RGB32), expected), 4.0);
        // The limit is looser than for the image in memory because these pixels are decoded from
        // the lossy JPEG that was written.
        EXPECT_LT(pictureDifference(QImage::fromData(prepared.bytes).convertToFormat(QImage::Format_RGB32), expected), 6.0);
    }
}

// A transparent picture reaches the service on white, as the JPEG it now is.
TEST_F(PicturePreparation, TransparencyIsFlattenedOnWhiteAndTheNameAndTypeAreTheJpegs)
{
    QImage prize(400, 200, QImage::Format_ARGB32);
    prize.fill(Qt::transparent);
    // Painting is ended explicitly so that the image is complete and free of a painter before it
    // is encoded.
    QPainter painter(&prize);
    painter.fillRect(QRect(0, 0, 100, 100), Qt::red);
    painter.end();
    // A width limit of 0 leaves the size alone, so 400x200 comes back as it was. The folder is
    // dropped from the name and the suffix replaced.
    const PreparedPicture prepared = preparePicture(encoded(prize, "png"), QStringLiteral("/picked/Prize Wheel.png"), {0, 90});
    const QImage out = QImage::fromData(prepared.bytes);
    ASSERT_EQ(out.size(), QSize(400, 200));
    EXPECT_FALSE(out.hasAlphaChannel());
    // This point lies outside the red square and was transparent. The bounds leave room for JPEG
    // loss instead of asking for exactly 255.
    const QColor corner = out.pixelColor(350, 150);
    EXPECT_GT(corner.red(), 245);
    EXPECT_GT(corner.green(), 245);
    EXPECT_GT(corner.blue(), 245);
    EXPECT_GT(out.pixelColor(50, 50).red(), 200);
    EXPECT_LT(out.pixelColor(50, 50).green(), 60);
    EXPECT_EQ(prepared.fileName, u"Prize Wheel.jpg");
    EXPECT_EQ(prepared.contentType, media::contentTypeOf(prepared.fileName));
}

// Where the picture is shown over colours, its transparent parts may stay: it goes as a PNG then,
// and an opaque picture still goes as a JPEG.
TEST_F(PicturePreparation, APictureThatKeepsItsTransparencyGoesAsAPng)
{
    QImage prize(400, 200, QImage::Format_ARGB32);
    prize.fill(Qt::transparent);
    QPainter painter(&prize);
    painter.fillRect(QRect(0, 0, 100, 100), Qt::red);
    painter.end();
    const PreparedPicture kept = preparePicture(encoded(prize, "png"), QStringLiteral("/picked/transparent-item.png"), {200, 90, true});
    EXPECT_EQ(kept.fileName, u"transparent-item.png");
    EXPECT_EQ(kept.contentType, media::contentTypeOf(kept.fileName));
    const QImage out = QImage::fromData(kept.bytes, "png");
    ASSERT_EQ(out.size(), QSize(200, 100));
    // At half size, (150, 80) stands for (300, 160) in the source, which is transparent, and (20,
    // 20) for (40, 40), which is red. PNG is lossless, so the red can be compared exactly.
    EXPECT_EQ(qAlpha(out.pixel(150, 80)), 0);
    EXPECT_EQ(out.pixelColor(20, 20), QColor(Qt::red));

    // The format has an alpha channel but every pixel is opaque, so the choice of JPEG must come
    // from the pixels and not from the format.
    QImage opaque(40, 40, QImage::Format_ARGB32);
    opaque.fill(Qt::blue);
    const PreparedPicture flat = preparePicture(encoded(opaque, "png"), QStringLiteral("solid.png"), {0, 90, true});
    EXPECT_EQ(flat.fileName, u"solid.jpg");
    EXPECT_TRUE(flat.bytes.startsWith("\xFF\xD8"));
}

// What does not decode is refused with the translated text that names the file, whatever its name says.
TEST_F(PicturePreparation, WhatDoesNotDecodeIsRefusedWithAMessage)
{
    const QImage small = pictureSource({64, 48});
    const QByteArray jpeg = encoded(small, "jpeg");
    struct Case {
        const char *name;
        QByteArray data;
        const char *key;
    };
    // The last two rows begin like a JPEG, one followed by plain text and the other cut after 40
    // bytes, so recognising the start marker is not enough to be accepted.
    const Case cases[] = {
        {"empty.jpg", QByteArray(), "media.picture_empty"},
        {"notes.jpg", QByteArray("These are my notes, not a photo.\n"), "media.not_a_picture"},
        {"header-only.jpg", QByteArray("\xFF\xD8\xFF\xE0 this is not a picture"), "media.not_a_picture"},
        {"cut.jpg", jpeg.left(40), "media.not_a_picture"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString refusal = refusalOf(c.data, QString::fromLatin1(c.name));
        EXPECT_EQ(refusal, t(c.key, {{"name", QString::fromLatin1(c.name)}}));
        // Guards the comparison above, which would also hold if both texts lacked the file name.
        EXPECT_TRUE(refusal.contains(QLatin1String(c.name))) << refusal.toStdString();
    }
    // A PNG named .jpg is prepared from what it is.
    EXPECT_EQ(QImage::fromData(preparePicture(encoded(small, "png"), QStringLiteral("named.jpg"), {}).bytes).size(), QSize(64, 48));
}

TEST_F(PicturePreparation, AFileIsCheckedAndWrittenAsANewFileNextToEarlierOnes)
{
    QTemporaryDir dir;
    // Returns the full path. The file object is destroyed on return, which flushes and closes it
    // before a test reads the file.
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QString photo = write(QStringLiteral("shop.png"), encoded(pictureSource({300, 200}), "png"));
    const QString empty = write(QStringLiteral("empty.jpg"), {});
    const QString text = write(QStringLiteral("text.jpg"), "hello");
    EXPECT_EQ(pictureRefusal(photo), std::nullopt);
    EXPECT_EQ(pictureRefusal(empty), t("media.picture_empty", {{"name", QStringLiteral("empty.jpg")}}));
    EXPECT_EQ(pictureRefusal(text), t("media.not_a_picture", {{"name", QStringLiteral("text.jpg")}}));
    EXPECT_EQ(pictureRefusal(dir.filePath(QStringLiteral("gone.jpg"))),
              t("media.picture_unreadable", {{"name", QStringLiteral("gone.jpg")}}));

    QTemporaryDir out;
    const PreparedPicture first = preparePictureFile(photo, {100, 80}, out.path());
    // The first call has already put shop.jpg into the folder, so the same source must get a
    // numbered name and leave that file untouched.
    const PreparedPicture second = preparePictureFile(photo, {100, 80}, out.path());
    EXPECT_EQ(QFileInfo(first.path).fileName(), u"shop.jpg");
    EXPECT_EQ(QFileInfo(second.path).fileName(), u"shop-2.jpg");
    QFile written(first.path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), first.bytes);
    // 300x200 reduced to a width of 100 gives a height of 66.7, rounded to 67.
    EXPECT_EQ(QImage(second.path).size(), QSize(100, 67));
    EXPECT_THROW(preparePictureFile(text, {}, out.path()), ValidationException);
}

TEST_F(PicturePreparation, OffTheInterfaceThreadTheOutcomeAndTheRefusalReachTheCaller)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("wide.jpg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(encoded(pictureSource({3000, 1000}), "jpeg"));
    // Closing flushes the buffered bytes, which the worker would otherwise miss when it opens the
    // file by its path.
    file.close();
    const PreparedPicture prepared = testing::await(preparePictureOffThread(file.fileName(), {1024, 85}));
    // 1000 * 1024 / 3000 is 341.3, so the height is rounded down to 341. No output folder is
    // passed, so the path stays empty.
    EXPECT_EQ(prepared.image.size(), QSize(1024, 341));
    EXPECT_TRUE(prepared.path.isEmpty());
    // The missing file is noticed during the off-thread work, yet the exception has to surface
    // where the task is awaited.
    EXPECT_THROW(testing::await(preparePictureOffThread(dir.filePath(QStringLiteral("none.jpg")), {})), ValidationException);
}

} // namespace
} // namespace zv
