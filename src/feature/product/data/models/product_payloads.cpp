/*
 * Turns the two product query records into an ordered JSON object of request parameters, a
 * one-line text and a hash. An absent optional stays visible in both the JSON and the text, as
 * null, so the set of fields is the same for every query. The hash takes the same fields that the
 * defaulted equality compares. Equality follows the struct by itself, but a new field has to be
 * added by hand to toJson, toString and qHash.
 */
#include "feature/product/data/models/product_payloads.h"

#include "feature/product/domain/entities/field_hash.h"

#include <QLocale>
#include <QStringList>

namespace zv {

namespace {

QJsonValue orNull(const std::optional<QString> &v)
{
    return v ? QJsonValue(*v) : QJsonValue();
}

// A value that is set goes through insertDecimal instead of the plain insert the other fields use;
// an absent one keeps its key, with a null.
void insertDecimalOrNull(json::OrderedObject &o, const QString &key, const std::optional<double> &v)
{
    if (v)
        o.insertDecimal(key, *v);
    else
        o.insert(key, QJsonValue());
}

QString show(const std::optional<QString> &v)
{
    return v ? *v : QStringLiteral("null");
}

QString show(const std::optional<double> &v)
{
    // Latin-1 is enough here, as a decimal JSON number is plain ASCII.
    return v ? QString::fromLatin1(json::decimalJson(*v)) : QStringLiteral("null");
}

} // namespace

json::OrderedObject ProductListQuery::toJson() const
{
    json::OrderedObject o;
    o.insert(QStringLiteral("page"), page);
    o.insert(QStringLiteral("limit"), limit);
    o.insert(QStringLiteral("search"), orNull(search));
    o.insert(QStringLiteral("store_id"), orNull(storeId));
    o.insert(QStringLiteral("category_ids"), orNull(categoryIds));
    o.insert(QStringLiteral("brand_ids"), orNull(brandIds));
    o.insert(QStringLiteral("status"), orNull(status));
    insertDecimalOrNull(o, QStringLiteral("min_price"), minPrice);
    insertDecimalOrNull(o, QStringLiteral("max_price"), maxPrice);
    insertDecimalOrNull(o, QStringLiteral("min_rating"), minRating);
    o.insert(QStringLiteral("sort"), orNull(sort));
    o.insert(QStringLiteral("tags"), orNull(tags));
    o.insert(QStringLiteral("auto_tags"), orNull(autoTags));
    o.insert(QStringLiteral("projection"), orNull(projection));
    return o;
}

QString ProductListQuery::toString() const
{
    // The labels are the field names, not the request keys: storeId here is store_id in toJson.
    const QStringList parts{
        QStringLiteral("page: ") + QString::number(page),
        QStringLiteral("limit: ") + QString::number(limit),
        QStringLiteral("search: ") + show(search),
        QStringLiteral("storeId: ") + show(storeId),
        QStringLiteral("categoryIds: ") + show(categoryIds),
        QStringLiteral("brandIds: ") + show(brandIds),
        QStringLiteral("status: ") + show(status),
        QStringLiteral("minPrice: ") + show(minPrice),
        QStringLiteral("maxPrice: ") + show(maxPrice),
        QStringLiteral("minRating: ") + show(minRating),
        QStringLiteral("sort: ") + show(sort),
        QStringLiteral("tags: ") + show(tags),
        QStringLiteral("autoTags: ") + show(autoTags),
        QStringLiteral("projection: ") + show(projection),
    };
    return QStringLiteral("ProductListQuery(") + parts.join(QStringLiteral(", ")) + u')';
}

json::OrderedObject ProductDetailQuery::toJson() const
{
    json::OrderedObject o;
    o.insert(QStringLiteral("id"), orNull(id));
    o.insert(QStringLiteral("barcode"), orNull(barcode));
    return o;
}

QString ProductDetailQuery::toString() const
{
    return QStringLiteral("ProductDetailQuery(id: ") + show(id) + QStringLiteral(", barcode: ") + show(barcode) + u')';
}

size_t qHash(const ProductListQuery &q, size_t seed)
{
    // The type name goes in ahead of the fields. Leaving a field out here only costs collisions,
    // but hashing something that equality ignores would let equal queries get different hashes.
    return product_hash::fields(seed, QStringLiteral("ProductListQuery"), q.page, q.limit, q.search, q.storeId,
                                q.categoryIds, q.brandIds, q.status, q.minPrice, q.maxPrice, q.minRating, q.sort,
                                q.tags, q.autoTags, q.projection);
}

size_t qHash(const ProductDetailQuery &q, size_t seed)
{
    return product_hash::fields(seed, QStringLiteral("ProductDetailQuery"), q.id, q.barcode);
}

} // namespace zv
