/*
 * Reads brands strictly from the service's JSON and builds what goes back: list queries, ordered
 * JSON and request bodies. The small helpers at the top share one rule: a value of the wrong kind
 * ends in a single throwing function, so a brand is either read whole or not at all. On the way
 * out, toJson writes absent values as null, and toBody starts from that object, drops the nulls
 * and picks plain JSON or a multipart form. The toString functions give readable text in which
 * absent values show up too, and the hashes go with the equality declared on each type.
 */
#include "feature/brand/data/models/brand_model.h"

#include "core/network/list_answer.h"
#include "core/utils/media_types.h"
#include "core/errors/app_exception.h"
#include "core/utils/json_read.h"
#include "core/utils/value_hash.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QJsonArray>
#include <QMimeType>

#include <cmath>
#include <limits>

namespace zv {

namespace {

// Being noreturn lets callers go straight on after a failed check with no fallback value;
// brandWord relies on it before it dereferences its optional. A missing name gives: brand field
// "name" must be text.
[[noreturn]] void brandReadFail(const char *key, const char *what)
{
    throw json::JsonReadError(std::string("brand field \"") + key + "\" " + what);
}

// A missing key reads as undefined, which is not a string, so missing, null and mistyped values
// all throw alike. An empty string is text and passes.
QString brandRequiredText(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        brandReadFail(key, "must be text");
    return v.toString();
}

// Missing and null both become an empty optional, while "" stays a present, empty text. The
// difference survives writing: the first goes out as null, the second as "".
std::optional<QString> brandOptionalText(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        brandReadFail(key, "must be text or null");
    return v.toString();
}

int brandCount(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return 0;
    if (!v.isDouble())
        brandReadFail(key, "must be a number");
    const double truncated = std::trunc(v.toDouble());
    // The range has to be checked before the cast, because converting a double that does not fit
    // into an int is undefined behaviour. Truncating first lets 2147483647.9 pass as 2147483647,
    // while 2147483648 is refused.
    if (!std::isfinite(truncated) || truncated > std::numeric_limits<int>::max()
        || truncated < std::numeric_limits<int>::min())
        brandReadFail(key, "is out of range");
    return int(truncated);
}

// An unknown word throws instead of falling back to a default, so a new word on the service stops
// brands from reading until the enum's wire mapping knows it.
template <class E> E brandWord(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        brandReadFail(key, "must be text");
    const std::optional<E> value = fromWire<E>(v.toString());
    if (!value)
        brandReadFail(key, "holds an unknown word");
    return *value;
}

QJsonValue brandNullable(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QString brandOptText(const std::optional<QString> &text)
{
    return text ? *text : QStringLiteral("null");
}

QString brandValueText(const QJsonValue &value)
{
    QString out;
    // The temporary QDebug is destroyed at the end of this statement, which flushes its text into
    // out before the return.
    QDebug(&out).nospace().noquote() << value;
    return out;
}

// Both payload types print through here and differ only in the leading type name. The keys are
// listed by hand because a QJsonObject does not keep insertion order; a key added to the payload's
// toJson must be added here as well or it will not be printed.
QString brandPayloadText(const char *type, const BrandPayloadFields &p)
{
    const QJsonObject body = p.toJson().toObject();
    QStringList parts;
    for (const char *key : {"name", "logo_url", "banner_url", "description", "website", "category_ids",
                            "verification_status", "status", "sort_order", "meta_title", "meta_description"})
        parts.append(QString::fromLatin1(key) + QStringLiteral(": ")
                     + brandValueText(body.value(QLatin1String(key))));
    // Added separately because toJson leaves the local path out.
    parts.append(QStringLiteral("logoPath: ") + brandOptText(p.logoPath));
    return QString::fromLatin1(type) + u'(' + parts.join(QStringLiteral(", ")) + u')';
}

} // namespace

// Fields are looked up by key, so extra keys in the answer are ignored. Checks run in the order
// written, and the error names the first field that fails.
Brand Brand::fromJson(const QJsonObject &json)
{
    Brand b;
    b.id = brandRequiredText(json, "_id");
    b.name = brandRequiredText(json, "name");
    b.logoUrl = brandOptionalText(json, "logo_url");
    b.bannerUrl = brandOptionalText(json, "banner_url");
    b.description = brandOptionalText(json, "description");
    b.website = brandOptionalText(json, "website");
    b.storeId = brandRequiredText(json, "store_id");
    b.verificationStatus = brandWord<BrandVerificationStatus>(json, "verification_status");
    b.status = brandWord<Status>(json, "status");
    // A missing or null list leaves categoryIds empty, and toJson then writes [] for it, not null.
    // One entry that is not text, as in ["a", 3], rejects the whole brand.
    const QJsonValue ids = json.value(QLatin1String("category_ids"));
    if (!ids.isUndefined() && !ids.isNull()) {
        if (!ids.isArray())
            brandReadFail("category_ids", "must be a list");
        for (const QJsonValue &id : ids.toArray()) {
            if (!id.isString())
                brandReadFail("category_ids", "must hold only text");
            b.categoryIds.append(id.toString());
        }
    }
    b.productCount = brandCount(json, "product_count");
    b.storeCount = brandCount(json, "store_count");
    b.requestedBy = brandOptionalText(json, "requested_by");
    b.approvedBy = brandOptionalText(json, "approved_by");
    b.approvedAt = brandOptionalText(json, "approved_at");
    b.sortOrder = brandCount(json, "sort_order");
    b.createdAt = brandRequiredText(json, "created_at");
    b.updatedAt = brandOptionalText(json, "updated_at");
    return b;
}

json::OrderedObject Brand::toJson() const
{
    json::OrderedObject o;
    o.insert(QStringLiteral("_id"), id);
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("logo_url"), brandNullable(logoUrl));
    o.insert(QStringLiteral("banner_url"), brandNullable(bannerUrl));
    o.insert(QStringLiteral("description"), brandNullable(description));
    o.insert(QStringLiteral("website"), brandNullable(website));
    o.insert(QStringLiteral("store_id"), storeId);
    o.insert(QStringLiteral("verification_status"), toWire(verificationStatus));
    o.insert(QStringLiteral("status"), toWire(status));
    o.insert(QStringLiteral("category_ids"), QJsonArray::fromStringList(categoryIds));
    o.insert(QStringLiteral("product_count"), productCount);
    o.insert(QStringLiteral("store_count"), storeCount);
    o.insert(QStringLiteral("requested_by"), brandNullable(requestedBy));
    o.insert(QStringLiteral("approved_by"), brandNullable(approvedBy));
    o.insert(QStringLiteral("approved_at"), brandNullable(approvedAt));
    o.insert(QStringLiteral("sort_order"), sortOrder);
    o.insert(QStringLiteral("created_at"), createdAt);
    o.insert(QStringLiteral("updated_at"), brandNullable(updatedAt));
    return o;
}

// The first arg call fills %1 to %9 and the second %10 to %18. A new field needs its marker and
// its argument at matching places.
QString Brand::toString() const
{
    return QStringLiteral("Brand(id: %1, name: %2, logoUrl: %3, bannerUrl: %4, description: %5, website: %6, "
                          "storeId: %7, verificationStatus: %8, status: %9, categoryIds: [%10], productCount: %11, "
                          "storeCount: %12, requestedBy: %13, approvedBy: %14, approvedAt: %15, sortOrder: %16, "
                          "createdAt: %17, updatedAt: %18)")
        .arg(id, name, brandOptText(logoUrl), brandOptText(bannerUrl), brandOptText(description),
             brandOptText(website), storeId, identifierOf(verificationStatus), identifierOf(status))
        .arg(categoryIds.join(QStringLiteral(", ")), QString::number(productCount), QString::number(storeCount),
             brandOptText(requestedBy), brandOptText(approvedBy), brandOptText(approvedAt),
             QString::number(sortOrder), createdAt, brandOptText(updatedAt));
}

size_t qHash(const Brand &brand, size_t seed)
{
    // Equal brands hash alike; the rest of the fields only sharpen what equality decides.
    return qHashMulti(seed, brand.id, brand.name, brand.storeId, brand.createdAt, brand.productCount);
}

// Works on a copy, so the query it is called on stays as it was; no value removes the name filter.
// The page is carried over: a query on page 3 stays on page 3 unless withPage is called too.
BrandListQuery BrandListQuery::withName(std::optional<QString> value) const
{
    BrandListQuery out = *this;
    out.name = std::move(value);
    return out;
}

BrandListQuery BrandListQuery::withPage(int value) const
{
    BrandListQuery out = *this;
    out.page = value;
    return out;
}

BrandListQuery BrandListQuery::withStatus(std::optional<Status> value) const
{
    BrandListQuery out = *this;
    out.status = value;
    return out;
}

// Only name, status and store id can be left out, so a default query yields five items: page,
// limit, verification_status, sort_by and sort_order. The test is for presence, so a name that is
// set but empty is still added.
QueryItems BrandListQuery::toQuery() const
{
    QueryItems items;
    if (name)
        items.append({QStringLiteral("name"), *name});
    items.append({QStringLiteral("page"), QString::number(page)});
    items.append({QStringLiteral("limit"), QString::number(limit)});
    if (status)
        items.append({QStringLiteral("status"), toWire(*status)});
    items.append({QStringLiteral("verification_status"), toWire(verificationStatus)});
    if (storeId)
        items.append({QStringLiteral("store_id"), *storeId});
    items.append({QStringLiteral("sort_by"), sortBy});
    items.append({QStringLiteral("sort_order"), sortOrder});
    return items;
}

QString BrandListQuery::toString() const
{
    return QStringLiteral("BrandListQuery(name: %1, page: %2, limit: %3, status: %4, verificationStatus: %5, "
                          "storeId: %6, sortBy: %7, sortOrder: %8)")
        .arg(brandOptText(name), QString::number(page), QString::number(limit),
             status ? identifierOf(*status) : QStringLiteral("null"), identifierOf(verificationStatus),
             brandOptText(storeId), sortBy, sortOrder);
}

// Covers the same eight fields as the equality, so equal queries hash alike. An absent status is
// hashed as -1.
size_t qHash(const BrandListQuery &query, size_t seed)
{
    return qHashMulti(seed, qHashOptional(query.name), query.page, query.limit,
                      query.status ? int(*query.status) : -1, int(query.verificationStatus),
                      qHashOptional(query.storeId), query.sortBy, query.sortOrder);
}

// The local logoPath is deliberately not a key here, since it means nothing to the service; toBody
// handles it.
json::OrderedObject BrandPayloadFields::toJson() const
{
    json::OrderedObject o;
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("logo_url"), brandNullable(logoUrl));
    o.insert(QStringLiteral("banner_url"), brandNullable(bannerUrl));
    o.insert(QStringLiteral("description"), brandNullable(description));
    o.insert(QStringLiteral("website"), brandNullable(website));
    // No list and an empty list differ: the first becomes null and is dropped by toBody, the
    // second becomes [] and is sent.
    o.insert(QStringLiteral("category_ids"),
             categoryIds ? QJsonValue(QJsonArray::fromStringList(*categoryIds)) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("verification_status"),
             verificationStatus ? QJsonValue(toWire(*verificationStatus)) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("status"), status ? QJsonValue(toWire(*status)) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("sort_order"), sortOrder ? QJsonValue(*sortOrder) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("meta_title"), brandNullable(metaTitle));
    o.insert(QStringLiteral("meta_description"), brandNullable(metaDescription));
    return o;
}

// An absent field is not sent at all, while an empty text is not null and does go out. With only a
// name and an empty description set, the body holds name and description "" and none of the other
// nine keys.
RequestBody BrandPayloadFields::toBody() const
{
    const json::OrderedObject full = toJson();
    json::OrderedObject kept;
    for (const QString &key : full.keys()) {
        const QJsonValue value = full.value(key);
        if (!value.isNull())
            kept.insert(key, value);
    }
    // An empty path counts as no logo, so the request stays plain JSON.
    if (!logoPath || logoPath->isEmpty())
        return kept;

    // The file is opened before the form is put together, so a failure here costs no request. The
    // message carries the bare file name, not the full path.
    QFile file(*logoPath);
    if (!file.open(QIODevice::ReadOnly))
        throw UnknownException(ExceptionInfo{QStringLiteral("Cannot read the logo file %1").arg(QFileInfo(*logoPath).fileName()), {}, {}, {}, {}});
    MultipartForm form;
    // Form fields are plain text, so each kept value is flattened: strings as they are, numbers
    // through numberText, and lists joined with commas, so the ids ["a", "b"] become "a,b" and an
    // empty list becomes an empty text.
    for (const QString &key : kept.keys()) {
        const QJsonValue value = kept.value(key);
        QString text;
        if (value.isString())
            text = value.toString();
        else if (value.isDouble())
            text = json::numberText(value.toDouble());
        else if (value.isArray()) {
            QStringList ids;
            for (const QJsonValue &id : value.toArray())
                ids.append(id.toString());
            text = ids.join(u',');
        }
        form.fields.append({key, text});
    }
    const QString fileName = QFileInfo(*logoPath).fileName();
    // The content type is looked up from the file name alone, and the whole file is held in memory
    // until the form is released.
    form.files.append({QStringLiteral("logo"), fileName, media::contentTypeOf(fileName), file.readAll()});
    return form;
}

QString CreateBrandPayload::toString() const
{
    return brandPayloadText("CreateBrandPayload", *this);
}

QString UpdateBrandPayload::toString() const
{
    return brandPayloadText("UpdateBrandPayload", *this);
}

// Hashes four of the compared fields. Payloads that differ only in others, such as website, get
// the same hash and are told apart by equality.
size_t qHash(const BrandPayloadFields &payload, size_t seed)
{
    return qHashMulti(seed, payload.name, qHashOptional(payload.description), qHashOptional(payload.logoPath),
                      payload.status ? int(*payload.status) : -1);
}

QList<Brand> brandsFromData(const QJsonValue &data)
{
    return readListRows(data, [](const QJsonObject &o) { return Brand::fromJson(o); }, "brand");
}

} // namespace zv
