#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The one table of file types the console sends: a file's name gives its content type and
// kind. Every upload names its content type from here, so that a file's bytes, name and type
// always agree.
namespace zv::media {

enum class Kind { image, video, document };

struct Type {
    QString extension;      // lower case, without the dot: "jpg"
    QByteArray contentType; // "image/jpeg"
    Kind kind;
};

// The lower-case extension of a file name or path, without the dot; empty when there is none.
QString extensionOf(const QString &fileName);

// The type of a file by its name; none when the table does not hold its extension.
std::optional<Type> typeOf(const QString &fileName);

// The content type to send a file under: the table's, else "application/octet-stream".
QByteArray contentTypeOf(const QString &fileName);

// Whether the name's extension is one of `allowed` (lower case, without dots).
bool hasExtension(const QString &fileName, const QStringList &allowed);

// The pictures and videos an upload takes by default.
const QStringList &uploadPictureExtensions();
const QStringList &uploadVideoExtensions();

// The translated refusal of a file whose type is not one of `allowed`, naming the file and
// the allowed extensions.
QString typeRefusal(const QString &fileName, const QStringList &allowed);

} // namespace zv::media
