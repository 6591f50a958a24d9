#pragma once

#include "core/network/api_response.h"
#include "core/utils/json_read.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <exception>
#include <optional>
#include <utility>

namespace zv {

// The paging block of a list answer as the service sent it: a field it left out stays empty.
struct ListPaging {
    std::optional<int> page;
    std::optional<int> limit;
    std::optional<int> total;
    std::optional<int> totalPages;

    // The page count: as sent, else the total over the answer's page size (or `pageSize` when
    // the answer names none); 0 when neither is known.
    int pagesFor(int pageSize) const;

    bool operator==(const ListPaging &) const = default;
};

// Reads "page"/"current_page"/"currentPage", "limit"/"page_size"/"per_page"/"pageSize"/"perPage",
// "total"/"total_count"/"totalCount" and "total_pages"/"totalPages"/"page_count"/"last_page"/
// "lastPage". A number (or numeric text) is truncated; anything else, or a value outside the int
// range, is left out.
ListPaging readListPaging(const QJsonObject &meta);
ListPaging listPagingOf(const ApiMeta &meta);

// One list answer's data: a bare array, {"data": [...]} or {"data": [...], "meta": {...}}.
struct ListAnswer {
    QJsonArray rows;
    // The object form's own "meta" over the envelope's, field by field.
    ListPaging paging;
    // The object form itself (for counters beside the rows); empty for a bare array.
    QJsonObject object;
    // Whether the data had one of the shapes above; anything else gives no rows.
    bool recognised = false;
};

// `listKeys` names where the object form keeps its rows, tried in order ("data" unless told).
ListAnswer readListAnswer(const QJsonValue &data, const std::optional<ApiMeta> &envelopeMeta = std::nullopt,
                          const json::Keys &listKeys = "data");
ListAnswer readListAnswer(const std::optional<QJsonValue> &data,
                          const std::optional<ApiMeta> &envelopeMeta = std::nullopt,
                          const json::Keys &listKeys = "data");

namespace list_answer_detail {
void logSkippedRow(const char *what, qsizetype index, const QString &why);
QString describeFailure(const std::exception &e);
} // namespace list_answer_detail

// Each row read with `read` (a QJsonObject in, a row out). A row that is not an object, or whose
// read throws, is skipped and logged with its index and the reason: a page never fails for one row.
template <class Read> auto readListRows(const QJsonArray &rows, Read &&read, const char *what)
{
    using Row = std::decay_t<decltype(read(std::declval<const QJsonObject &>()))>;
    QList<Row> out;
    out.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonValue row = rows.at(i);
        if (!row.isObject()) {
            list_answer_detail::logSkippedRow(what, i, QStringLiteral("not an object"));
            continue;
        }
        try {
            out.append(read(row.toObject()));
        } catch (const std::exception &e) {
            list_answer_detail::logSkippedRow(what, i, list_answer_detail::describeFailure(e));
        }
    }
    return out;
}

// The rows of a list answer's data, read as readListRows does.
template <class Read> auto readListRows(const QJsonValue &data, Read &&read, const char *what)
{
    return readListRows(readListAnswer(data).rows, std::forward<Read>(read), what);
}
template <class Read> auto readListRows(const std::optional<QJsonValue> &data, Read &&read, const char *what)
{
    return readListRows(readListAnswer(data).rows, std::forward<Read>(read), what);
}

} // namespace zv
