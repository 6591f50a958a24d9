/*
 * Tells what a file is from its name alone: the extension is cut off, put in lower case and looked
 * up in one constant table that gives the content type and the kind. The file itself is not
 * opened. The content type lookup adds a fallback to the table search, while the check against a
 * caller's list compares extensions directly and does not consult the table. The upload lists are
 * kept apart from the table, so an extension added to one is not thereby known to the other.
 */
#include "core/utils/media_types.h"

#include "core/services/translator.h"

#include <QFileInfo>

#include <array>

namespace zv::media {

namespace {

struct Row {
    const char *extension;
    const char *contentType;
    Kind kind;
};

constexpr std::array kRows{
    Row{"jpg", "image/jpeg", Kind::image},        Row{"jpeg", "image/jpeg", Kind::image},
    Row{"png", "image/png", Kind::image},         Row{"webp", "image/webp", Kind::image},
    Row{"gif", "image/gif", Kind::image},         Row{"bmp", "image/bmp", Kind::image},
    Row{"svg", "image/svg+xml", Kind::image},     Row{"heic", "image/heic", Kind::image},
    Row{"mp4", "video/mp4", Kind::video},         Row{"mov", "video/quicktime", Kind::video},
    Row{"avi", "video/x-msvideo", Kind::video},   Row{"webm", "video/webm", Kind::video},
    Row{"pdf", "application/pdf", Kind::document}, Row{"csv", "text/csv", Kind::document},
    Row{"json", "application/json", Kind::document},
    Row{"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", Kind::document},
};

} // namespace

QString extensionOf(const QString &fileName)
{
    // Only the last part of a path names the file; a dot in a folder's name is no extension.
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // Both -1 (no dot) and 0 (a leading dot, as in ".png") mean no extension. "a.tar.GZ" gives
    // "gz", and "photo." gives an empty text.
    return dot <= 0 ? QString() : name.mid(dot + 1).toLower();
}

std::optional<Type> typeOf(const QString &fileName)
{
    const QString extension = extensionOf(fileName);
    for (const Row &row : kRows)
        if (extension == QLatin1String(row.extension))
            return Type{extension, QByteArray(row.contentType), row.kind};
    return std::nullopt;
}

QByteArray contentTypeOf(const QString &fileName)
{
    const std::optional<Type> type = typeOf(fileName);
    return type ? type->contentType : QByteArrayLiteral("application/octet-stream");
}

bool hasExtension(const QString &fileName, const QStringList &allowed)
{
    // The list is matched case-sensitively against a lower-case extension, so an entry such as
    // "JPG" in `allowed` would never match.
    const QString extension = extensionOf(fileName);
    return !extension.isEmpty() && allowed.contains(extension);
}

const QStringList &uploadPictureExtensions()
{
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference.
    static const QStringList extensions{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                        QStringLiteral("webp")};
    return extensions;
}

const QStringList &uploadVideoExtensions()
{
    static const QStringList extensions{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("avi")};
    return extensions;
}

QString typeRefusal(const QString &fileName, const QStringList &allowed)
{
    QStringList shown;
    for (const QString &extension : allowed)
        shown.append(extension.toUpper());
    return t("media.type_refused", {{"name", QFileInfo(fileName).fileName()}, {"types", shown.join(QStringLiteral(", "))}});
}

} // namespace zv::media
