/*
 * Turns the banner requests into what goes over the wire: query items for the list filter and a
 * multipart form for a create or an update. Both kinds of request are narrowed to one set of
 * shared fields, from which a single builder makes the form, so the two can't drift apart in field
 * names or order. Building a form reads the picture files from disk in full, so it blocks and can
 * throw.
 */
#include "feature/banner/data/models/banner_requests.h"

#include "core/enums/enum_names.h"
#include "core/errors/app_exception.h"
#include "core/network/api_client.h"

#include <QFile>

#include <algorithm>

namespace zv {

namespace {

// The fields every banner form carries, whichever request it is.
struct BannerFormFields {
    // Mostly references into the request, so a value of this type may live only as long as the
    // call that builds the form.
    const std::optional<QString> &image;
    const std::optional<QString> &thumbnail;
    const QString &title;
    const std::optional<QString> &subtitle;
    BannerLinkType linkType;
    const std::optional<QString> &linkRef;
    BannerPlacement placement;
    const std::optional<BannerPlatform> &platform;
    bool isActive;
    const std::optional<QString> &startsAt;
    const std::optional<QString> &endsAt;
};

// Loads the whole file into memory. Failing to open it and failing midway both throw
// UnknownException with the bare file name, not the full path.
MultipartForm::File bannerFilePart(const QString &name, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UnknownException(ExceptionInfo{QStringLiteral("Cannot read the file %1").arg(bannerFileName(path)), {}, {}, {}, {}});
    MultipartForm::File part;
    part.name = name;
    part.fileName = bannerFileName(path);
    part.data = file.readAll();
    // readAll returns whatever it got before an error, so without this check a cut-off picture
    // would be sent as if it were whole.
    if (file.error() != QFileDevice::NoError)
        throw UnknownException(ExceptionInfo{QStringLiteral("Cannot read the file %1").arg(part.fileName), {}, {}, {}, {}});
    return part;
}

MultipartForm bannerBuildForm(const BannerFormFields &f)
{
    MultipartForm form;
    form.filesFirst = true;
    if (f.image)
        form.files.append(bannerFilePart(QStringLiteral("image"), *f.image));
    if (f.thumbnail)
        form.files.append(bannerFilePart(QStringLiteral("thumbnail"), *f.thumbnail));
    auto add = [&form](const char *name, const QString &value) { form.fields.append({QString::fromLatin1(name), value}); };
    add("title", f.title);
    if (f.subtitle)
        add("subtitle", *f.subtitle);
    add("link_type", toWire(f.linkType));
    if (f.linkRef)
        add("link_ref", *f.linkRef);
    add("placement", toWire(f.placement));
    if (f.platform)
        add("platform", toWire(*f.platform));
    add("is_active", f.isActive ? QStringLiteral("true") : QStringLiteral("false"));
    if (f.startsAt)
        add("starts_at", *f.startsAt);
    if (f.endsAt)
        add("ends_at", *f.endsAt);
    return form;
}

} // namespace

// Built from toQueryItems, so both forms of the filter hold the same keys and values.
QJsonObject BannerListQuery::toJson() const
{
    QJsonObject o;
    for (const auto &[key, value] : toQueryItems())
        o.insert(key, value);
    return o;
}

QList<std::pair<QString, QString>> BannerListQuery::toQueryItems() const
{
    QList<std::pair<QString, QString>> items;
    if (placement)
        items.append({QStringLiteral("placement"), toWire(*placement)});
    if (platform)
        items.append({QStringLiteral("platform"), toWire(*platform)});
    return items;
}

QString bannerFileName(const QString &path)
{
    // Without any separator both searches give -1, so the cut starts at 0 and the whole text is
    // the name. With mixed separators the later one wins.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

MultipartForm bannerForm(const BannerCreateRequest &r)
{
    // The shared fields refer to an optional, but a new banner's image is a plain text; this local
    // wraps it and outlives the build.
    const std::optional<QString> image = r.image;
    return bannerBuildForm({image, r.thumbnail, r.title, r.subtitle, r.linkType, r.linkRef, r.placement, r.platform,
                            r.isActive, r.startsAt, r.endsAt});
}

MultipartForm bannerForm(const BannerUpdateRequest &r)
{
    return bannerBuildForm({r.image, r.thumbnail, r.title, r.subtitle, r.linkType, r.linkRef, r.placement, r.platform,
                            r.isActive, r.startsAt, r.endsAt});
}

} // namespace zv
