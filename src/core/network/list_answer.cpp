/*
 * Brings the shapes a list answer can take down to one ListAnswer of rows and paging.
 * readListAnswer starts from the envelope's paging, takes the rows from the array or the object
 * form, and lays the object's own meta over the paging field by field. Unlike ApiMeta::fromJson,
 * the paging reader here leaves an unusable value empty instead of throwing, so pagesFor can fall
 * back on the caller's page size.
 */
#include "core/network/list_answer.h"

#include <QDebug>

#include <cmath>
#include <limits>

namespace zv {

namespace {

std::optional<int> pagingInt(const QJsonObject &meta, const json::Keys &keys)
{
    const std::optional<double> d = json::toNumber(json::pick(meta, keys));
    // The finite check is needed because NaN would pass both range comparisons below.
    if (!d || !std::isfinite(*d))
        return std::nullopt;
    const double whole = std::trunc(*d);
    if (whole < double(std::numeric_limits<int>::min()) || whole > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(whole);
}

template <class T> void overlay(std::optional<T> &into, const std::optional<T> &from)
{
    if (from)
        into = from;
}

} // namespace

int ListPaging::pagesFor(int pageSize) const
{
    if (totalPages)
        return *totalPages;
    const int size = limit && *limit > 0 ? *limit : pageSize;
    if (!total || *total <= 0 || size <= 0)
        return 0;
    // Rounds up in whole numbers: total 41 at size 20 gives 60 / 20 = 3. The sum is taken in
    // qint64 because a total near the int limit would overflow.
    return int((qint64(*total) + size - 1) / size);
}

ListPaging readListPaging(const QJsonObject &meta)
{
    ListPaging paging;
    paging.page = pagingInt(meta, {"page", "current_page", "currentPage"});
    paging.limit = pagingInt(meta, {"limit", "page_size", "per_page", "pageSize", "perPage"});
    paging.total = pagingInt(meta, {"total", "total_count", "totalCount"});
    paging.totalPages = pagingInt(meta, {"total_pages", "totalPages", "page_count", "last_page", "lastPage"});
    return paging;
}

ListPaging listPagingOf(const ApiMeta &meta)
{
    ListPaging paging;
    paging.page = meta.page;
    // ApiMeta holds 0 when no limit was sent, so 0 is passed on as empty.
    if (meta.limit > 0)
        paging.limit = meta.limit;
    paging.total = meta.total;
    // A count of 0 beside a positive total is treated as unknown. Left empty, it lets pagesFor
    // work it out: total 41 and page size 20 give 3.
    if (meta.totalPages > 0 || meta.total == 0)
        paging.totalPages = meta.totalPages;
    return paging;
}

ListAnswer readListAnswer(const QJsonValue &data, const std::optional<ApiMeta> &envelopeMeta, const json::Keys &listKeys)
{
    ListAnswer answer;
    if (envelopeMeta)
        answer.paging = listPagingOf(*envelopeMeta);
    if (data.isArray()) {
        answer.rows = data.toArray();
        answer.recognised = true;
    } else if (data.isObject()) {
        answer.object = data.toObject();
        const QJsonValue list = json::pick(answer.object, listKeys);
        // Without an array here the answer stays unrecognised, yet its object and paging are still
        // filled.
        if (list.isArray()) {
            answer.rows = list.toArray();
            answer.recognised = true;
        }
        const QJsonValue meta = answer.object.value(QLatin1String("meta"));
        if (meta.isObject()) {
            const ListPaging own = readListPaging(meta.toObject());
            overlay(answer.paging.page, own.page);
            overlay(answer.paging.limit, own.limit);
            overlay(answer.paging.total, own.total);
            overlay(answer.paging.totalPages, own.totalPages);
            // A total without a page count must not keep a count computed from the envelope's total.
            if (own.total && !own.totalPages)
                answer.paging.totalPages.reset();
        }
    }
    return answer;
}

ListAnswer readListAnswer(const std::optional<QJsonValue> &data, const std::optional<ApiMeta> &envelopeMeta,
                          const json::Keys &listKeys)
{
    // Undefined is neither array nor object, so missing data gives no rows but keeps the
    // envelope's paging.
    return readListAnswer(data ? *data : QJsonValue(QJsonValue::Undefined), envelopeMeta, listKeys);
}

namespace list_answer_detail {

void logSkippedRow(const char *what, qsizetype index, const QString &why)
{
    qWarning().noquote() << QStringLiteral("[ListAnswer]") << QString::fromUtf8(what) << "row" << index
                         << "skipped:" << why;
}

QString describeFailure(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace list_answer_detail

} // namespace zv
