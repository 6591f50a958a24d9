#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>

#include <optional>

// The one preparation of a picture for upload: it decodes the picture first (what does not
// decode is refused with a translated message), applies its orientation tag, flattens
// transparency on white, keeps it at most `maxWidth` wide (a JPEG is decoded straight at the
// reduced size) and encodes it as a JPEG of `quality`, named and typed as the JPEG it is. Where
// the picture is shown over other colours, a picture with transparent parts may keep them: it
// is then encoded as a PNG, named and typed as one.
namespace zv {

struct PictureRules {
    int maxWidth = 2048; // 0 keeps the picture's own width
    int quality = 85;
    bool keepTransparency = false;
};

struct PreparedPicture {
    QByteArray bytes;     // the JPEG (or the PNG of a picture that kept its transparency)
    QString fileName;     // the picked file's base name with ".jpg" (or ".png")
    QByteArray contentType = QByteArrayLiteral("image/jpeg");
    QImage image;         // the prepared picture, to show at once
    QString path;         // the file written, for a preparation into a folder
};

// The picture in `data`, picked as `fileName`. Throws ValidationException with a translated
// message when the data is no picture.
PreparedPicture preparePicture(const QByteArray &data, const QString &fileName, const PictureRules &rules);

// The same for the file at `sourcePath`; when `directory` is given, the JPEG is also written
// there as a new file (`path`), under the picked name and a number when that name is taken.
PreparedPicture preparePictureFile(const QString &sourcePath, const PictureRules &rules, const QString &directory = {});

// preparePictureFile on a worker thread, so that a large photo never stalls the interface.
QCoro::Task<PreparedPicture> preparePictureOffThread(QString sourcePath, PictureRules rules, QString directory = {});

// Why the file at `path` is no picture, from its content (format and size, read from the
// header), translated; none when it is one. Cheap enough for the interface thread.
std::optional<QString> pictureRefusal(const QString &path);

} // namespace zv
