#include "feature/store/data/services/store_image_preparation.h"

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

struct StorePrepCase {
    const char *name;
    QSize size;
    const char *format;
    QImageIOHandler::Transformations turn;
    QSize expected;
};

TEST(StoreImagePreparation, APhotoIsWrittenAtTheReducedSizeLookingAsQtWouldReadIt)
{
    const StorePrepCase cases[] = {
        {"phone photo", {4000, 3000}, "jpeg", QImageIOHandler::TransformationNone, {1920, 1440}},
        {"odd width", {3001, 2000}, "jpeg", QImageIOHandler::TransformationNone, {1920, 1280}},
        {"portrait by its tag", {4000, 3000}, "jpeg", QImageIOHandler::TransformationRotate90, {1920, 2560}},
        {"already small", {1200, 800}, "jpeg", QImageIOHandler::TransformationNone, {1200, 800}},
        {"a png", {2400, 1200}, "png", QImageIOHandler::TransformationNone, {1920, 960}},
    };
    QTemporaryDir dir;
    for (const StorePrepCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = dir.filePath(QStringLiteral("source-%1.%2").arg(QLatin1String(c.name), QLatin1String(c.format)));
        QImageWriter writer(source, c.format);
        writer.setQuality(92);
        writer.setTransformation(c.turn);
        ASSERT_TRUE(writer.write(storePrepSource(c.size)));
        QImageReader check(source);
        check.setAutoTransform(true);
        // A Qt that writes no orientation tag leaves nothing to turn.
        if (check.transformation() != c.turn)
            continue;

        const PreparedStoreImage prepared = prepareStoreImage(source, kStoreBannerMaxWidth, dir.path());
        QImageReader written(prepared.path);
        EXPECT_EQ(written.format(), QByteArray("jpeg"));
        EXPECT_EQ(written.size(), c.expected);
        EXPECT_EQ(prepared.image.size(), c.expected);

        QImageReader reference(source);
        reference.setAutoTransform(true);
        const bool turned = c.turn.testFlag(QImageIOHandler::TransformationRotate90);
        reference.setScaledSize(turned ? c.expected.transposed() : c.expected);
        const QImage expected = reference.read().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(expected.size(), c.expected);
        EXPECT_LT(storePrepDifference(prepared.image, expected), 4.0);
        EXPECT_LT(storePrepDifference(QImage(prepared.path).convertToFormat(QImage::Format_RGB32), expected), 6.0);
    }
}

TEST(StoreImagePreparation, AFileThatIsNoPictureIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("not-a-photo.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xFF\xD8\xFF\xE0 this is not a picture");
    file.close();
    EXPECT_THROW(prepareStoreImage(path, kStoreBannerMaxWidth, dir.path()), std::runtime_error);
}

} // namespace
} // namespace zv
