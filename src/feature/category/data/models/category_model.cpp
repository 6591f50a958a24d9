/*
 * Converts categories between JSON and CategoryModel. Reading is strict about types but lenient
 * about gaps: a missing or null field gets its default or stays empty, while a value of the wrong
 * kind throws an error naming the field. Only the id, the name and the creation date must be
 * present. A list answer is unwrapped to its rows, and each row is read by the same
 * single-category reader. Writing puts out all fields, with null for empty ones, so both
 * directions must use the same keys.
 */
#include "feature/category/data/models/category_model.h"

#include "core/network/list_answer.h"
#include "core/utils/json_read.h"
#include "core/utils/value_hash.h"

#include <QHashFunctions>
#include <QJsonValue>

#include <cmath>
#include <limits>
#include <string>

namespace zv {

namespace {

// Throws, for example, category field "level" must be a number. As it never returns, callers go on
// after a failed check without an else or a dummy value.
[[noreturn]] void categoryReadFail(const char *key, const char *what)
{
    throw json::JsonReadError(std::string("category field \"") + key + "\" " + what);
}

// A key that is not in the object reads as undefined, so "not sent" and "sent as null" are treated
// alike.
bool categoryAbsent(const QJsonValue &v)
{
    return v.isUndefined() || v.isNull();
}

// Missing, null and non-text values all fail the same test. An empty text passes.
QString categoryRequiredText(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        categoryReadFail(key, "must be text");
    return v.toString();
}

// Only a missing or null value becomes an empty optional; an empty text is kept as an empty text.
std::optional<QString> categoryOptionalText(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (categoryAbsent(v))
        return std::nullopt;
    if (!v.isString())
        categoryReadFail(key, "must be text or null");
    return v.toString();
}

// The fallback covers absence only; a number sent as text throws.
int categoryInt(const QJsonObject &o, const char *key, int fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (categoryAbsent(v))
        return fallback;
    if (!v.isDouble())
        categoryReadFail(key, "must be a number");
    // Cuts the fraction toward zero: 7.9 gives 7 and -7.9 gives -7. The range is tested on the cut
    // value, so 2147483647.5 still passes and 2147483648 is refused. The test must come before the
    // cast, which is undefined for a double that does not fit an int.
    const double truncated = std::trunc(v.toDouble());
    if (!std::isfinite(truncated) || truncated > std::numeric_limits<int>::max()
        || truncated < std::numeric_limits<int>::min())
        categoryReadFail(key, "is out of range");
    return int(truncated);
}

// Only JSON true and false count; 0, 1 and "true" throw.
bool categoryBool(const QJsonObject &o, const char *key, bool fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (categoryAbsent(v))
        return fallback;
    if (!v.isBool())
        categoryReadFail(key, "must be true or false");
    return v.toBool();
}

// Reads an enum from its wire word. An unknown word throws instead of using the fallback, so a new
// word must be known to fromWire before answers contain it.
template <class E> E categoryWord(const QJsonObject &o, const char *key, E fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (categoryAbsent(v))
        return fallback;
    if (!v.isString())
        categoryReadFail(key, "must be text");
    const std::optional<E> value = fromWire<E>(v.toString());
    if (!value)
        categoryReadFail(key, "holds an unknown word");
    return *value;
}

// Takes the value instead of the object because one caller has already fetched it to test for
// absence. Undefined and null are not text and so throw.
QDateTime categoryDate(const QJsonValue &v, const char *key)
{
    if (!v.isString())
        categoryReadFail(key, "must be a date text");
    const QDateTime when = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    if (!when.isValid())
        categoryReadFail(key, "is not an ISO-8601 date");
    return when;
}

// Keeps the key in the output with an explicit null instead of leaving it out.
QJsonValue categoryNullable(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace

// Fills a local model field by field; the first bad field throws, so a half-read category is never
// returned.
CategoryModel CategoryModel::fromJson(const QJsonObject &json)
{
    CategoryModel c;
    c.id = categoryRequiredText(json, "_id");
    c.name = categoryRequiredText(json, "name");
    c.categoryType = categoryWord(json, "category_type", CategoryType::platform);
    c.storeId = categoryOptionalText(json, "store_id");
    c.parentCategoryId = categoryOptionalText(json, "parent_category_id");
    const QJsonValue ancestors = json.value(QLatin1String("ancestors"));
    if (!categoryAbsent(ancestors)) {
        if (!ancestors.isArray())
            categoryReadFail("ancestors", "must be a list");
        // The order of the ids is kept, and one entry that is not text rejects the whole category.
        for (const QJsonValue &id : ancestors.toArray()) {
            if (!id.isString())
                categoryReadFail("ancestors", "must hold only text");
            c.ancestors.append(id.toString());
        }
    }
    // Taken as sent: level and is_leaf are not derived from or compared with the ancestors.
    c.level = categoryInt(json, "level", 0);
    c.isLeaf = categoryBool(json, "is_leaf", false);
    c.description = categoryOptionalText(json, "description");
    c.iconUrl = categoryOptionalText(json, "icon_url");
    c.bannerUrl = categoryOptionalText(json, "banner_url");
    c.sortOrder = categoryInt(json, "sort_order", 0);
    c.color = categoryOptionalText(json, "color");
    // Stays empty when absent, which keeps "no rate given" apart from a rate of 0.
    const QJsonValue rate = json.value(QLatin1String("commission_rate"));
    if (!categoryAbsent(rate)) {
        if (!rate.isDouble())
            categoryReadFail("commission_rate", "must be a number");
        c.commissionRate = rate.toDouble();
    }
    c.commissionInherit = categoryBool(json, "commission_inherit", true);
    c.taxClass = categoryWord(json, "tax_class", TaxClass::standard);
    c.taxInherit = categoryBool(json, "tax_inherit", true);
    c.isTaxExempt = categoryBool(json, "is_tax_exempt", false);
    c.isReturnable = categoryBool(json, "is_returnable", true);
    c.returnWindowDays = categoryInt(json, "return_window_days", 7);
    c.isFeatured = categoryBool(json, "is_featured", false);
    c.status = categoryWord(json, "status", Status::active);
    c.productCount = categoryInt(json, "product_count", 0);
    c.totalProductCount = categoryInt(json, "total_product_count", 0);
    // No absence test here, unlike updated_at below: a category without a creation date is
    // refused.
    c.createdAt = categoryDate(json.value(QLatin1String("created_at")), "created_at");
    const QJsonValue updated = json.value(QLatin1String("updated_at"));
    if (!categoryAbsent(updated))
        c.updatedAt = categoryDate(updated, "updated_at");
    return c;
}

QList<CategoryModel> CategoryModel::fromJsonList(const QJsonArray &list)
{
    return readListRows(list, [](const QJsonObject &o) { return fromJson(o); }, "category");
}

// Writes the keys in the order fromJson() reads them. A new field has to be added in both places
// with the same key, or it is lost on a round trip.
json::OrderedObject CategoryModel::toJson() const
{
    json::OrderedObject o;
    o.insert(QStringLiteral("_id"), id);
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("category_type"), toWire(categoryType));
    o.insert(QStringLiteral("store_id"), categoryNullable(storeId));
    o.insert(QStringLiteral("parent_category_id"), categoryNullable(parentCategoryId));
    o.insert(QStringLiteral("ancestors"), QJsonArray::fromStringList(ancestors));
    o.insert(QStringLiteral("level"), level);
    o.insert(QStringLiteral("is_leaf"), isLeaf);
    o.insert(QStringLiteral("description"), categoryNullable(description));
    o.insert(QStringLiteral("icon_url"), categoryNullable(iconUrl));
    o.insert(QStringLiteral("banner_url"), categoryNullable(bannerUrl));
    o.insert(QStringLiteral("sort_order"), sortOrder);
    o.insert(QStringLiteral("color"), categoryNullable(color));
    o.insert(QStringLiteral("commission_rate"),
             commissionRate ? QJsonValue(*commissionRate) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("commission_inherit"), commissionInherit);
    o.insert(QStringLiteral("tax_class"), toWire(taxClass));
    o.insert(QStringLiteral("tax_inherit"), taxInherit);
    o.insert(QStringLiteral("is_tax_exempt"), isTaxExempt);
    o.insert(QStringLiteral("is_returnable"), isReturnable);
    o.insert(QStringLiteral("return_window_days"), returnWindowDays);
    o.insert(QStringLiteral("is_featured"), isFeatured);
    o.insert(QStringLiteral("status"), toWire(status));
    o.insert(QStringLiteral("product_count"), productCount);
    o.insert(QStringLiteral("total_product_count"), totalProductCount);
    // Written with milliseconds in the same format categoryDate() parses: 10:00:00 goes out as
    // 10:00:00.000.
    o.insert(QStringLiteral("created_at"), createdAt.toString(Qt::ISODateWithMs));
    o.insert(QStringLiteral("updated_at"),
             updatedAt ? QJsonValue(updatedAt->toString(Qt::ISODateWithMs)) : QJsonValue(QJsonValue::Null));
    return o;
}

// Goes through toJson(), so a field added there shows up here as well.
QString CategoryModel::toString() const
{
    return QStringLiteral("CategoryModel") + QString::fromUtf8(toJson().toJson());
}

// Hash only fields that equality compares; otherwise two equal categories could land in different
// buckets.
size_t qHash(const CategoryModel &category, size_t seed)
{
    // Equal categories hash alike; these fields only sharpen what equality decides.
    return qHashMulti(seed, category.id, category.name, category.level, qHashOptional(category.parentCategoryId),
                      int(category.status));
}

// Passes on only the rows of the list answer; whatever else the answer carries is dropped here.
QList<CategoryModel> categoriesFromData(const QJsonValue &data)
{
    return CategoryModel::fromJsonList(readListAnswer(data).rows);
}

} // namespace zv
