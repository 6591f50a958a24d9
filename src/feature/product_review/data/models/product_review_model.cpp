/*
 * Turns the JSON of the review endpoints into review entities, and a list query into ordered
 * request parameters. The answer-level readers unwrap the data part first and pass the object
 * inside to the field-level readers. Those rely on small converters that also accept numbers sent
 * as text and put a default in place of a value of the wrong type. On data that is not an object,
 * the summary reader answers with an empty summary, while the reply reader throws.
 */
#include "feature/product_review/data/models/product_review_model.h"

#include "core/network/list_answer.h"
#include "core/errors/app_exception.h"
#include "core/network/api_response.h"
#include "core/utils/api_date_time.h"
#include "core/utils/json_read.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

namespace zv {

namespace {

// Reads a whole number from a JSON number or numeric text; other input gives 0. A JSON number is
// cut toward zero, so 4.9 gives 4, while the text "4.9" gives 0 because toInt rejects it.
int reviewAsInt(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        // The range is checked before the cast, since converting a double that does not fit into
        // int is undefined behaviour.
        if (!std::isfinite(d) || std::abs(d) > double(std::numeric_limits<int>::max()))
            return 0;
        return int(std::trunc(d));
    }
    if (value.isString()) {
        bool ok = false;
        const int n = value.toString().trimmed().toInt(&ok);
        return ok ? n : 0;
    }
    return 0;
}

double reviewAsDouble(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        return ok ? d : 0;
    }
    return 0;
}

// Takes a string as it is, then the {"$oid": "..."} form in which MongoDB's extended JSON writes
// ids, then whatever json::valueText can express as text. Null or missing gives a null string.
QString reviewAsId(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return QString();
    if (value.isString())
        return value.toString();
    if (value.isObject() && value.toObject().value(QLatin1String("$oid")).isString())
        return value.toObject().value(QLatin1String("$oid")).toString();
    return json::valueText(value).value_or(QString());
}

QStringList reviewAsStringList(const QJsonValue &value)
{
    QStringList out;
    if (!value.isArray())
        return out;
    for (const QJsonValue &element : value.toArray()) {
        // Elements without text are dropped, so the list can be shorter than the array and its
        // positions need not match.
        const QString text = json::valueText(element).value_or(QString());
        if (!text.isEmpty())
            out.append(text);
    }
    return out;
}

std::optional<QString> reviewText(const QJsonObject &json, const char *key)
{
    return json::valueText(json.value(QLatin1String(key)));
}

std::optional<QDateTime> reviewDate(const QJsonObject &json, const char *key)
{
    return parseApiDateTime(json.value(QLatin1String(key)));
}

} // namespace

ProductReview productReviewFromJson(const QJsonObject &json)
{
    ProductReview review;
    const QJsonValue id = json.value(QLatin1String("_id"));
    // Only a missing or null "_id" makes "id" count; an empty "_id" string is kept as it is.
    review.id = reviewAsId(id.isUndefined() || id.isNull() ? json.value(QLatin1String("id")) : id);
    review.rating = reviewAsInt(json.value(QLatin1String("rating")));
    review.title = reviewText(json, "title");
    review.comment = reviewText(json, "comment");
    review.images = reviewAsStringList(json.value(QLatin1String("images")));
    review.reply = reviewText(json, "reply");
    review.repliedAt = reviewDate(json, "replied_at");
    review.createdAt = reviewDate(json, "created_at");
    const QJsonValue product = json.value(QLatin1String("product"));
    // The product stays unset unless the field is an object, so a bare id in its place gives none.
    if (product.isObject()) {
        const QJsonObject p = product.toObject();
        ReviewProduct out;
        out.name = reviewText(p, "name").value_or(QString());
        out.thumbnailUrl = reviewText(p, "thumbnail_url");
        if (!out.thumbnailUrl)
            out.thumbnailUrl = reviewText(p, "thumbnailUrl");
        review.product = out;
    }
    const QJsonValue user = json.value(QLatin1String("user"));
    if (user.isObject()) {
        const QJsonObject u = user.toObject();
        // The values follow the member order of ReviewUser. All three have the same type, so
        // reordering those members would swap them without a compile error.
        review.user = ReviewUser{reviewText(u, "first_name"), reviewText(u, "last_name"), reviewText(u, "avatar")};
    }
    review.likeCount = reviewAsInt(json.value(QLatin1String("like_count")));
    review.reportCount = reviewAsInt(json.value(QLatin1String("report_count")));
    review.status = reviewText(json, "status").value_or(QStringLiteral("approved"));
    return review;
}

ProductReviewSummary productReviewSummaryFromJson(const QJsonObject &json)
{
    ProductReviewSummary summary;
    summary.total = reviewAsInt(json.value(QLatin1String("total")));
    summary.replied = reviewAsInt(json.value(QLatin1String("replied")));
    summary.unreplied = reviewAsInt(json.value(QLatin1String("unreplied")));
    summary.average = reviewAsDouble(json.value(QLatin1String("average")));
    const QJsonValue breakdown = json.value(QLatin1String("breakdown"));
    if (breakdown.isObject()) {
        const QJsonObject members = breakdown.toObject();
        for (auto it = members.begin(); it != members.end(); ++it) {
            bool ok = false;
            const int star = it.key().trimmed().toInt(&ok);
            // The keys are star numbers written as text: "5" is taken, while "0", "6" and "abc"
            // are skipped.
            if (!ok || star < 1 || star > 5)
                continue;
            summary.breakdown.insert(star, reviewAsInt(it.value()));
        }
    }
    return summary;
}

QList<std::pair<QString, QString>> productReviewQueryItems(const ProductReviewQuery &query)
{
    QList<std::pair<QString, QString>> items{{QStringLiteral("page"), QString::number(query.page)},
                                             {QStringLiteral("limit"), QString::number(query.limit)}};
    if (query.rating)
        items.append({QStringLiteral("rating"), QString::number(*query.rating)});
    // Here false is a criterion of its own and is sent; only an unset option leaves the key out.
    if (query.replied)
        items.append({QStringLiteral("replied"), *query.replied ? QStringLiteral("true") : QStringLiteral("false")});
    // Unlike replied, a false value is treated like an unset one and sends nothing.
    if (query.withImages && *query.withImages)
        items.append({QStringLiteral("has_images"), QStringLiteral("true")});
    const QString q = query.query.trimmed();
    if (!q.isEmpty())
        items.append({QStringLiteral("q"), q});
    return items;
}

ProductReviewListResult productReviewListFromAnswer(const std::optional<QJsonValue> &data,
                                                    const std::optional<ApiMeta> &meta, int requestedPage)
{
    const ListAnswer answer = readListAnswer(data, meta);
    ProductReviewListResult result;
    // An answer that names no page is taken to be the page asked for.
    result.page = answer.paging.page.value_or(requestedPage);
    result.total = answer.paging.total.value_or(0);
    result.totalPages = answer.paging.totalPages.value_or(0);
    // Rounds up at ten rows a page, the size listReviews asks for: 20 rows give 29 / 10 = 2 pages,
    // 21 give 30 / 10 = 3.
    if (result.totalPages == 0 && result.total > 0)
        result.totalPages = (result.total + 9) / 10;
    result.items = readListRows(answer.rows, productReviewFromJson, "review");
    return result;
}

ProductReviewSummary productReviewSummaryFromData(const std::optional<QJsonValue> &data)
{
    if (!data || !data->isObject())
        return ProductReviewSummary{};
    const QJsonObject body = data->toObject();
    // The summary may sit one level deeper under "data"; if that member is not an object, the body
    // itself is read.
    const QJsonValue inner = body.value(QLatin1String("data"));
    return productReviewSummaryFromJson(inner.isObject() ? inner.toObject() : body);
}

ProductReview productReviewFromReplyData(const std::optional<QJsonValue> &data)
{
    if (!data || !data->isObject())
        throw UnknownException(ExceptionInfo{QStringLiteral("Unexpected review response shape"), {}, {}, {}, {}});
    // Unwrapped in the same way as the summary. Only the shape is checked, so an object without
    // review fields gives a review with an empty id and default values.
    const QJsonObject body = data->toObject();
    const QJsonValue inner = body.value(QLatin1String("data"));
    return productReviewFromJson(inner.isObject() ? inner.toObject() : body);
}

} // namespace zv
