/*
 * Turns category create and update requests and the list query into what the HTTP client sends.
 * Each toJson writes its full set of keys in a fixed order, with null for what is unset, and feeds
 * both the outgoing data and the debug text. The toBody methods pass that object through
 * payloadBody, which drops nulls and picks JSON or multipart, while toQuery filters it into text
 * pairs. Nothing is cached, so each toBody call with an icon reads the file again.
 */
#include "feature/category/data/models/category_payloads.h"

#include "core/utils/media_types.h"
#include "core/errors/app_exception.h"
#include "core/utils/json_read.h"
#include "core/utils/value_hash.h"

#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QJsonValue>
#include <QMimeType>

namespace zv {

namespace {

// Unset text becomes null, but text that is set and empty stays "" and so survives the null filter
// in payloadBody; this is how an update can send an empty description.
QJsonValue payloadText(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// Serves bool, int and double alike. A set false or 0 stays a real value, so only an unset
// optional turns into null and gets dropped later.
template <class T> QJsonValue payloadValue(const std::optional<T> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Any enum used here needs a toWire overload whose result QJsonValue accepts.
template <class E> QJsonValue payloadWord(const std::optional<E> &value)
{
    return value ? QJsonValue(toWire(*value)) : QJsonValue(QJsonValue::Null);
}

// Qt's JSON values have one number type, so int and double fields both reach the isDouble branch.
// Null, arrays and objects fall through to an empty text, which is what a deliberately kept null
// becomes in a multipart form.
QString payloadFieldText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble())
        return json::numberText(value.toDouble());
    return {};
}

// Nulls dropped, except the keys a caller asked to send as null on purpose.
RequestBody payloadBody(const json::OrderedObject &full, const std::optional<QString> &iconPath,
                        const QStringList &keepNull = {})
{
    // An update with only the name "Shoes" set shrinks from eighteen keys to {"name":"Shoes"};
    // with "parent_category_id" in keepNull, that key stays as well, as null. keepNull only stops
    // a drop: a key that full lacks is not added.
    json::OrderedObject kept;
    for (const QString &key : full.keys()) {
        const QJsonValue value = full.value(key);
        if (!value.isNull() || keepNull.contains(key))
            kept.insert(key, value);
    }
    // An empty icon path counts as no icon, so the body stays JSON.
    if (!iconPath || iconPath->isEmpty())
        return kept;

    // The file is opened before the form is built, so a failure leaves no half-filled body. The
    // message carries the file name without its folders.
    QFile file(*iconPath);
    if (!file.open(QIODevice::ReadOnly))
        throw UnknownException(ExceptionInfo{
            QStringLiteral("Cannot read the icon file %1").arg(QFileInfo(*iconPath).fileName()), {}, {}, {}, {}});
    MultipartForm form;
    for (const QString &key : kept.keys())
        form.fields.append({key, payloadFieldText(kept.value(key))});
    const QString fileName = QFileInfo(*iconPath).fileName();
    // The content type is derived from the file name. The whole file is held in memory, and QFile
    // closes itself when the scope ends.
    form.files.append({QStringLiteral("icon"), fileName, media::contentTypeOf(fileName), file.readAll()});
    return form;
}

// The object is printed before nulls are dropped, so the text also shows unset fields that toBody
// leaves out.
QString payloadDebug(const char *type, const json::OrderedObject &body, const std::optional<QString> &iconPath,
                     const std::optional<QString> &bannerPath)
{
    return QString::fromLatin1(type) + QString::fromUtf8(body.toJson()) + QStringLiteral(" iconPath: ")
        + iconPath.value_or(QStringLiteral("null")) + QStringLiteral(", bannerPath: ")
        + bannerPath.value_or(QStringLiteral("null"));
}

} // namespace

json::OrderedObject CategoryCreateRequest::toJson() const
{
    // Non-optional fields are written whatever their value, so a create sends its defaults, such
    // as sort_order 0 and return_window_days 7, even when the caller did not touch them.
    json::OrderedObject o;
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("category_type"), toWire(categoryType));
    o.insert(QStringLiteral("description"), payloadText(description));
    o.insert(QStringLiteral("parent_category_id"), payloadText(parentCategoryId));
    o.insert(QStringLiteral("icon_url"), payloadText(iconUrl));
    o.insert(QStringLiteral("banner_url"), payloadText(bannerUrl));
    o.insert(QStringLiteral("sort_order"), sortOrder);
    o.insert(QStringLiteral("color"), payloadText(color));
    o.insert(QStringLiteral("commission_rate"), payloadValue(commissionRate));
    o.insert(QStringLiteral("commission_inherit"), commissionInherit);
    o.insert(QStringLiteral("tax_class"), toWire(taxClass));
    o.insert(QStringLiteral("tax_inherit"), taxInherit);
    o.insert(QStringLiteral("is_tax_exempt"), isTaxExempt);
    o.insert(QStringLiteral("is_returnable"), isReturnable);
    o.insert(QStringLiteral("return_window_days"), returnWindowDays);
    o.insert(QStringLiteral("is_featured"), isFeatured);
    o.insert(QStringLiteral("status"), toWire(status));
    o.insert(QStringLiteral("meta_title"), payloadText(metaTitle));
    o.insert(QStringLiteral("meta_description"), payloadText(metaDescription));
    return o;
}

RequestBody CategoryCreateRequest::toBody() const
{
    return payloadBody(toJson(), iconPath);
}

QString CategoryCreateRequest::toString() const
{
    return payloadDebug("CategoryCreateRequest", toJson(), iconPath, bannerPath);
}

json::OrderedObject CategoryUpdateRequest::toJson() const
{
    // Null here means "not changed", since toBody drops it. A set false still goes out:
    // is_featured = false is sent, an unset is_featured is not. There is no category_type key, so
    // an update does not carry the type.
    json::OrderedObject o;
    o.insert(QStringLiteral("name"), payloadText(name));
    o.insert(QStringLiteral("description"), payloadText(description));
    o.insert(QStringLiteral("parent_category_id"), payloadText(parentCategoryId));
    o.insert(QStringLiteral("icon_url"), payloadText(iconUrl));
    o.insert(QStringLiteral("banner_url"), payloadText(bannerUrl));
    o.insert(QStringLiteral("sort_order"), payloadValue(sortOrder));
    o.insert(QStringLiteral("color"), payloadText(color));
    o.insert(QStringLiteral("commission_rate"), payloadValue(commissionRate));
    o.insert(QStringLiteral("commission_inherit"), payloadValue(commissionInherit));
    o.insert(QStringLiteral("tax_class"), payloadWord(taxClass));
    o.insert(QStringLiteral("tax_inherit"), payloadValue(taxInherit));
    o.insert(QStringLiteral("is_tax_exempt"), payloadValue(isTaxExempt));
    o.insert(QStringLiteral("is_returnable"), payloadValue(isReturnable));
    o.insert(QStringLiteral("return_window_days"), payloadValue(returnWindowDays));
    o.insert(QStringLiteral("is_featured"), payloadValue(isFeatured));
    o.insert(QStringLiteral("status"), payloadWord(status));
    o.insert(QStringLiteral("meta_title"), payloadText(metaTitle));
    o.insert(QStringLiteral("meta_description"), payloadText(metaDescription));
    return o;
}

RequestBody CategoryUpdateRequest::toBody() const
{
    QStringList keepNull;
    // A new parent wins over the clear flag: with both set, the id is sent. With the flag alone,
    // the null under "parent_category_id" is kept; with neither, the key is dropped.
    if (clearParentCategory && !parentCategoryId)
        keepNull.append(QStringLiteral("parent_category_id"));
    return payloadBody(toJson(), iconPath, keepNull);
}

QString CategoryUpdateRequest::toString() const
{
    return payloadDebug("CategoryUpdateRequest", toJson(), iconPath, bannerPath);
}

// Like the other setters, works on a copy, so calls can be chained and the query they start from
// keeps its values.
CategoryListQuery CategoryListQuery::withName(std::optional<QString> value) const
{
    CategoryListQuery out = *this;
    out.name = std::move(value);
    return out;
}

CategoryListQuery CategoryListQuery::withIsLeaf(std::optional<bool> value) const
{
    CategoryListQuery out = *this;
    out.isLeaf = value;
    return out;
}

// The filter setters leave the page alone: a caller on page 4 who changes the name still asks for
// page 4 unless it also calls withPage(1).
CategoryListQuery CategoryListQuery::withPage(int value) const
{
    CategoryListQuery out = *this;
    out.page = value;
    return out;
}

CategoryListQuery CategoryListQuery::withLimit(int value) const
{
    CategoryListQuery out = *this;
    out.limit = value;
    return out;
}

CategoryListQuery CategoryListQuery::withCategoryType(std::optional<CategoryType> value) const
{
    CategoryListQuery out = *this;
    out.categoryType = value;
    return out;
}

CategoryListQuery CategoryListQuery::withStatus(std::optional<Status> value) const
{
    CategoryListQuery out = *this;
    out.status = value;
    return out;
}

// Column and direction are replaced together. An empty string for either removes that parameter in
// toQuery.
CategoryListQuery CategoryListQuery::withSort(QString by, QString order) const
{
    CategoryListQuery out = *this;
    out.sortBy = std::move(by);
    out.sortOrder = std::move(order);
    return out;
}

json::OrderedObject CategoryListQuery::toJson() const
{
    json::OrderedObject o;
    o.insert(QStringLiteral("name"), payloadText(name));
    o.insert(QStringLiteral("is_leaf"), payloadValue(isLeaf));
    o.insert(QStringLiteral("page"), page);
    o.insert(QStringLiteral("limit"), limit);
    o.insert(QStringLiteral("category_type"), payloadWord(categoryType));
    o.insert(QStringLiteral("status"), payloadWord(status));
    o.insert(QStringLiteral("store_id"), payloadText(storeId));
    o.insert(QStringLiteral("sort_by"), sortBy);
    o.insert(QStringLiteral("sort_order"), sortOrder);
    return o;
}

QueryItems CategoryListQuery::toQuery() const
{
    const json::OrderedObject full = toJson();
    QueryItems items;
    for (const QString &key : full.keys()) {
        const QJsonValue value = full.value(key);
        // Only null and empty text are skipped, so is_leaf = false is still sent as "false". A
        // default query keeps just four of the nine keys: page, limit, sort_by and sort_order.
        if (value.isNull() || (value.isString() && value.toString().isEmpty()))
            continue;
        items.append({key, payloadFieldText(value)});
    }
    return items;
}

QString CategoryListQuery::toString() const
{
    return QStringLiteral("CategoryListQuery") + QString::fromUtf8(toJson().toJson());
}

// Hashes a subset of the fields operator== compares, so equal requests hash alike. Two requests
// that differ only in color share a hash and are told apart by operator==.
size_t qHash(const CategoryCreateRequest &request, size_t seed)
{
    return qHashMulti(seed, request.name, int(request.categoryType), int(request.status),
                      qHashOptional(request.parentCategoryId), qHashOptional(request.iconPath));
}

// Also a subset: a field added here must be one that operator== compares, or equal requests could
// hash differently.
size_t qHash(const CategoryUpdateRequest &request, size_t seed)
{
    return qHashMulti(seed, qHashOptional(request.name), qHashOptional(request.description),
                      qHashOptional(request.parentCategoryId), qHashOptional(request.iconPath),
                      request.clearParentCategory);
}

size_t qHash(const CategoryListQuery &query, size_t seed)
{
    // All nine fields take part. An unset enum is hashed as -1, and a clash with a real value
    // would cost only a further comparison.
    return qHashMulti(seed, qHashOptional(query.name), qHashOptional(query.isLeaf), query.page, query.limit,
                      query.categoryType ? int(*query.categoryType) : -1, query.status ? int(*query.status) : -1,
                      qHashOptional(query.storeId), query.sortBy, query.sortOrder);
}

} // namespace zv
