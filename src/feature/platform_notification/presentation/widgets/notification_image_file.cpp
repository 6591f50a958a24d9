/*
 * Decodes a picked picture, flattens it onto white and writes it as a JPEG, giving back the new
 * path, or none when reading or writing fails.
 */
#include "feature/platform_notification/presentation/widgets/notification_image_file.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>

namespace zv::notification {

std::optional<QString> reencodeForUpload(const QString &picked, const QString &folder)
{
    QImageReader reader(picked);
    // Turns the pixels as the file's orientation mark asks, since just the pixels are copied into
    // the new picture.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // "a.b.png" gives "a.b"; ".png" gives an empty name and falls back to "image".
    QString base = QFileInfo(picked).completeBaseName();
    if (base.isEmpty())
        base = QStringLiteral("image");
    const QString target = QDir(folder).filePath(base + QStringLiteral(".jpg"));
    // A JPEG has no transparency: transparent parts become white, not black.
    QImage flat(image.size(), QImage::Format_RGB888);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    // Replaces a file that already has this name.
    if (!flat.save(target, "JPG", 85))
        return std::nullopt;
    return target;
}

} // namespace zv::notification
