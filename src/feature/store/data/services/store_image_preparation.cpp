#include "feature/store/data/services/store_image_preparation.h"

#include "core/utils/worker.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QUuid>

#include <stdexcept>

namespace zv {

PreparedStoreImage prepareStoreImage(const QString &sourcePath, int maxWidth, const QString &directory)
{
    QImageReader reader(sourcePath);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // A photo turned by its orientation tag is as wide as it is tall.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const int width = turned ? size.height() : size.width();
    if (size.isValid() && width > maxWidth) {
        const QSize stored = turned ? size.transposed() : size;
        const QSize scaled = stored.scaled(maxWidth, stored.height() * maxWidth / stored.width() + 1, Qt::KeepAspectRatio);
        reader.setScaledSize(turned ? scaled.transposed() : scaled);
    }
    QImage image = reader.read();
    if (image.isNull())
        throw std::runtime_error("the chosen image cannot be read");
    if (image.width() > maxWidth)
        image = image.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    if (image.hasAlphaChannel())
        image = image.convertToFormat(QImage::Format_RGB32);
    const QString path = QDir(directory).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".jpg"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("the prepared image cannot be written");
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(kStoreImageQuality);
    if (!writer.write(image) || !file.commit())
        throw std::runtime_error("the prepared image cannot be written");
    return PreparedStoreImage{path, image};
}

QCoro::Task<PreparedStoreImage> prepareStoreImageOffThread(QString sourcePath, int maxWidth, QString directory)
{
    co_return co_await worker::run(nullptr, [sourcePath, maxWidth, directory] {
        return prepareStoreImage(sourcePath, maxWidth, directory);
    });
}

} // namespace zv
