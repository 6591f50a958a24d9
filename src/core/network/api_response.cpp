/*
 * Turns a list answer's paging JSON into ApiMeta and back, and gives that type its hash and text
 * forms. fromJson sends each group of alternative keys through readMetaInt, which keeps an absent
 * field (filled with a default) apart from a malformed one (an exception), and then settles the
 * page count.
 */
#include "core/network/api_response.h"

#include <cmath>
#include <limits>

namespace zv {

namespace {
// The value under the first key that holds a non-null one, as an int; none when absent.
std::optional<int> readMetaInt(const QJsonObject &json, const json::Keys &keys)
{
    const QJsonValue v = json::pick(json, keys);
    if (v.isUndefined())
        return std::nullopt;
    if (!v.isDouble())
        throw json::JsonReadError(
            QStringLiteral("field \"%1\" must be a number").arg(keys.describe()).toStdString());
    const double d = std::trunc(v.toDouble());
    // Checked while still a double, since converting a value an int cannot hold is undefined
    // behaviour. Truncation comes first, so 2.9 passes as 2.
    if (d < double(std::numeric_limits<int>::min()) || d > double(std::numeric_limits<int>::max()))
        throw json::JsonReadError(
            QStringLiteral("field \"%1\" is out of range").arg(keys.describe()).toStdString());
    return int(d);
}
} // namespace

ApiMeta ApiMeta::fromJson(const QJsonObject &json)
{
    const json::Keys pageKeys{"page", "current_page"};
    const json::Keys limitKeys{"limit", "page_size", "per_page"};
    const json::Keys totalKeys{"total", "total_count"};
    const auto page = readMetaInt(json, pageKeys);
    const auto limit = readMetaInt(json, limitKeys);
    const auto total = readMetaInt(json, totalKeys);
    const auto pages = readMetaInt(json, {"total_pages", "totalPages", "page_count"});

    ApiMeta meta;
    meta.page = page.value_or(1);
    meta.limit = limit.value_or(0);
    meta.total = total.value_or(0);
    // A sent count wins. The division is done in doubles so that ceil sees the remainder: total 41
    // with limit 20 gives 2.05, hence 3 pages. Without a total or a positive limit the count stays
    // 0.
    if (pages)
        meta.totalPages = *pages;
    else if (total && limit && *limit > 0)
        meta.totalPages = int(std::ceil(double(*total) / double(*limit)));
    return meta;
}

QJsonObject ApiMeta::toJson() const
{
    return QJsonObject{{QStringLiteral("page"), page},
                       {QStringLiteral("limit"), limit},
                       {QStringLiteral("total"), total},
                       {QStringLiteral("total_pages"), totalPages}};
}

QString ApiMeta::toString() const
{
    return QStringLiteral("ApiMeta(page: %1, limit: %2, total: %3, totalPages: %4)")
        .arg(page)
        .arg(limit)
        .arg(total)
        .arg(totalPages);
}

size_t qHash(const ApiMeta &meta, size_t seed)
{
    // Covers the same four fields as the defaulted operator==, so equal metas hash alike.
    return qHashMulti(seed, meta.page, meta.limit, meta.total, meta.totalPages);
}

QDebug operator<<(QDebug debug, const ApiMeta &meta)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << meta.toString();
    return debug;
}

namespace detail {
QString describeOptionalText(const std::optional<QString> &text)
{
    // The quotes keep a text that reads null apart from an absent one.
    return text ? QString(u'"' % *text % u'"') : QStringLiteral("null");
}
} // namespace detail

} // namespace zv
