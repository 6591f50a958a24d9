/*
 * Turns picked image bytes into an upload-ready JPEG or PNG, with an optional copy on disk. The
 * core works in memory: it reads the size, decodes at a reduced size, then encodes in one of two
 * branches. The file variant adds reading before and writing after, and the coroutine runs that
 * variant on a worker. Failures leave as a ValidationException with a translated text. The
 * separate check returns such a text instead and does not decode the pixels, so a file it accepts
 * can still be refused during preparation.
 */
#include "core/utils/picture_preparation.h"

#include "core/errors/app_exception.h"
#include "core/services/translator.h"
#include "core/utils/worker.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <limits>

namespace zv {

namespace {

// Never returns, so the code after a guarded call may rely on the condition having passed. Only
// the file's name is shown, not its folder.
[[noreturn]] void refuse(const char *key, const QString &fileName)
{
    throw ValidationException(ExceptionInfo{t(key, {{"name", QFileInfo(fileName).fileName()}})});
}

QString preparedName(const QString &fileName, const QString &suffix)
{
    // Only the last suffix is replaced: "trip.old.png" becomes "trip.old.jpg". A name such as
    // ".png" has an empty base and takes the fallback.
    QString base = QFileInfo(fileName).completeBaseName();
    if (base.isEmpty())
        base = QStringLiteral("picture");
    return base + u'.' + suffix;
}

// Whether any pixel lets what is under it show through.
bool seeThrough(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return false;
    // One known 32-bit layout lets each scan line be read as QRgb values. An image whose alpha
    // channel is opaque throughout counts as not see-through and ends up as a JPEG.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(row[x]) < 255)
                return true;
    }
    return false;
}

// A new file in `directory`: the name itself, or the name with a number when it is taken, so
// that a file prepared earlier (perhaps still uploading) is never overwritten.
QString writeNewFile(const QString &directory, const QString &fileName, const QByteArray &bytes)
{
    const QDir dir(directory);
    const QString base = QFileInfo(fileName).completeBaseName();
    // The first try uses the plain name, later ones "photo-2.jpg" up to "photo-999.jpg". Any
    // failure to open moves on to the next number, so a folder that cannot be written ends in the
    // exception below.
    for (int n = 1; n < 1000; ++n) {
        const QString path = dir.filePath(n == 1 ? fileName
                                                 : QStringLiteral("%1-%2.%3").arg(base).arg(n).arg(QFileInfo(fileName).suffix()));
        QFile file(path);
        // NewOnly makes the existence check part of the open itself, so two preparations running
        // at once cannot both take the same name.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue;
        // A short write or a failed flush, as on a full disk, removes the partial file and gives
        // up without trying other names.
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            file.remove();
            break;
        }
        return path;
    }
    throw ValidationException(ExceptionInfo{t("media.picture_not_written")});
}

} // namespace

PreparedPicture preparePicture(const QByteArray &data, const QString &fileName, const PictureRules &rules)
{
    if (data.isEmpty())
        refuse("media.picture_empty", fileName);
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The content names the format; the file's name does not.
    reader.setDecideFormatFromContent(true);
    // Asked before decoding, because the scaled size has to be set before read().
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid())
        refuse("media.not_a_picture", fileName);
    const int maxWidth = rules.maxWidth > 0 ? rules.maxWidth : std::numeric_limits<int>::max();
    // The size is the stored one; a photo turned by its tag shows its height as its width.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize shown = turned ? size.transposed() : size;
    if (shown.width() > maxWidth) {
        // Rounded once, so that a 3:4 photo does not come out a row taller.
        const QSize scaled(maxWidth, std::max(1, qRound(double(shown.height()) * maxWidth / shown.width())));
        // The reader scales before it turns, so the size goes back to the stored orientation. A
        // stored 4000x3000 photo with a quarter turn shows as 3000x4000; at a limit of 2048 that
        // is 2048x2731, passed on as 2731x2048.
        reader.setScaledSize(turned ? scaled.transposed() : scaled);
    }
    // A readable header does not prove the pixels decode; damaged data shows up here as a null
    // image.
    QImage image = reader.read();
    if (image.isNull())
        refuse("media.not_a_picture", fileName);
    if (image.width() > maxWidth)
        image = image.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    PreparedPicture out;
    // This branch must set the content type, as the struct starts out as a JPEG.
    if (rules.keepTransparency && seeThrough(image)) {
        QBuffer encoded(&out.bytes);
        encoded.open(QIODevice::WriteOnly);
        QImageWriter writer(&encoded, "png");
        if (!writer.write(image))
            throw ValidationException(ExceptionInfo{t("media.picture_not_written")});
        out.fileName = preparedName(fileName, QStringLiteral("png"));
        out.contentType = QByteArrayLiteral("image/png");
        out.image = std::move(image);
        return out;
    }
    // A JPEG has no transparency: what is transparent becomes white, not black.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        // The painter must let go of the image before it is moved away.
        painter.end();
        image = std::move(flat);
    }
    QBuffer encoded(&out.bytes);
    encoded.open(QIODevice::WriteOnly);
    QImageWriter writer(&encoded, "jpeg");
    // Qt takes -1 as "use the default quality"; the clamp makes any negative value 0 instead.
    writer.setQuality(std::clamp(rules.quality, 0, 100));
    if (!writer.write(image))
        throw ValidationException(ExceptionInfo{t("media.picture_not_written")});
    out.fileName = preparedName(fileName, QStringLiteral("jpg"));
    out.image = std::move(image);
    return out;
}

PreparedPicture preparePictureFile(const QString &sourcePath, const PictureRules &rules, const QString &directory)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        refuse("media.picture_unreadable", sourcePath);
    // Preparation comes before writing, so a refused picture leaves no file behind. `fileName`
    // keeps the unnumbered name even when `path` had to take a number.
    PreparedPicture out = preparePicture(source.readAll(), sourcePath, rules);
    if (!directory.isEmpty())
        out.path = writeNewFile(directory, out.fileName, out.bytes);
    return out;
}

// Parameters are taken by value and copied into the lambda, because references could dangle once
// the coroutine suspends.
QCoro::Task<PreparedPicture> preparePictureOffThread(QString sourcePath, PictureRules rules, QString directory)
{
    co_return co_await worker::run(nullptr, [sourcePath, rules, directory] {
        return preparePictureFile(sourcePath, rules, directory);
    });
}

std::optional<QString> pictureRefusal(const QString &path)
{
    const QFileInfo info(path);
    // Tested before the size, since a missing file also reports a size of 0 and would be called
    // empty.
    if (!info.isFile())
        return t("media.picture_unreadable", {{"name", info.fileName()}});
    if (info.size() == 0)
        return t("media.picture_empty", {{"name", info.fileName()}});
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead() || !reader.size().isValid())
        return t("media.not_a_picture", {{"name", info.fileName()}});
    return std::nullopt;
}

} // namespace zv
