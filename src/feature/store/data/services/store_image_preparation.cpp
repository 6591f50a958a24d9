#include "feature/store/data/services/store_image_preparation.h"

#include "core/utils/worker.h"
#include "feature/store/data/services/jpeg_reduction.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QUuid>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

namespace zv {

namespace {

QString storeImageNewPath(const QString &directory)
{
    return QDir(directory).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".jpg"));
}

// A new file under a name of its own, read back only by the upload: it need not reach the disk
// before it is used (as a save file's would), only be whole or gone.
void storeImageWrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw std::runtime_error("the prepared image cannot be written");
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.remove();
        throw std::runtime_error("the prepared image cannot be written");
    }
}

} // namespace

PreparedStoreImage prepareStoreImage(const QString &sourcePath, int maxWidth, const QString &directory)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        throw std::runtime_error("the chosen image cannot be read");
    const QByteArray bytes = source.readAll();
    source.close();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // A photo turned by its orientation tag is as wide as it is tall.
    const QImageIOHandler::Transformations turn = reader.transformation();
    const bool turned = turn.testFlag(QImageIOHandler::TransformationRotate90);
    const int width = turned ? size.height() : size.width();
    if (size.isValid() && width > maxWidth) {
        const QSize shown = turned ? size.transposed() : size;
        // Rounded once: a box of maxWidth by one row more lets a 3:4 photo come out a row taller.
        const QSize scaled(maxWidth, std::max(1, qRound(double(shown.height()) * maxWidth / shown.width())));
        const QSize stored = turned ? scaled.transposed() : scaled;
        // A JPEG is decoded straight at the reduced size and written while it is decoded.
        if (reader.format() == "jpeg") {
            if (std::optional<ReducedJpeg> reduced = reduceJpeg(bytes, stored, turn, kStoreImageQuality)) {
                const QString path = storeImageNewPath(directory);
                storeImageWrite(path, reduced->jpeg);
                return PreparedStoreImage{path, std::move(reduced->image)};
            }
        }
        reader.setScaledSize(stored);
    }
    QImage image = reader.read();
    if (image.isNull())
        throw std::runtime_error("the chosen image cannot be read");
    if (image.width() > maxWidth)
        image = image.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    if (image.hasAlphaChannel())
        image = image.convertToFormat(QImage::Format_RGB32);
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "jpeg");
    writer.setQuality(kStoreImageQuality);
    if (!writer.write(image))
        throw std::runtime_error("the prepared image cannot be written");
    const QString path = storeImageNewPath(directory);
    storeImageWrite(path, jpeg);
    return PreparedStoreImage{path, image};
}

QCoro::Task<PreparedStoreImage> prepareStoreImageOffThread(QString sourcePath, int maxWidth, QString directory)
{
    co_return co_await worker::run(nullptr, [sourcePath, maxWidth, directory] {
        return prepareStoreImage(sourcePath, maxWidth, directory);
    });
}

} // namespace zv
