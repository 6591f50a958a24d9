/*
 * Carries out the review operations over HTTP: each method awaits the shared client and, except
 * for the deletion, passes the answer's data to the model readers. The three reply operations
 * share one path and differ in the verb. They announce the review as updated after the request has
 * returned, so a request that throws announces nothing and its exception reaches whoever awaits
 * the task.
 */
#include "feature/product_review/data/repositories/product_review_repository_impl.h"

#include "core/services/change_notice.h"
#include "core/network/api_client.h"
#include "feature/product_review/data/models/product_review_model.h"

#include <QJsonObject>

namespace zv {

namespace {
// "store/reviews/<id>/reply"; an empty or path-like id throws before any request.
QString reviewReplyPath(const QString &reviewId)
{
    return QStringLiteral("store/reviews/") + ApiClient::segment(reviewId) + QStringLiteral("/reply");
}
} // namespace

ProductReviewRepositoryImpl::ProductReviewRepositoryImpl(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<ProductReviewListResult> ProductReviewRepositoryImpl::listReviews(ProductReviewQuery query)
{
    // Overrides whatever limit the caller set. The fallback page count in
    // productReviewListFromAnswer divides by the same ten, so the two have to change together.
    query.limit = 10;
    const auto response =
        co_await m_client->getOrdered(QStringLiteral("store/reviews"), productReviewQueryItems(query));
    co_return productReviewListFromAnswer(response.data, response.meta, query.page);
}

QCoro::Task<ProductReviewSummary> ProductReviewRepositoryImpl::getSummary()
{
    const auto response = co_await m_client->get(QStringLiteral("store/reviews/summary"));
    co_return productReviewSummaryFromData(response.data);
}

QCoro::Task<ProductReview> ProductReviewRepositoryImpl::reply(QString reviewId, QString text)
{
    const QString path = reviewReplyPath(reviewId);
    const RequestBody body = QJsonValue(QJsonObject{{QStringLiteral("reply"), text}});
    const auto response = co_await m_client->post(path, body);
    // Announced before the answer is parsed, so listeners hear of the new reply even if
    // productReviewFromReplyData then throws.
    announceChange(RecordKind::review, reviewId, ChangeType::updated, {QStringLiteral("reply")});
    co_return productReviewFromReplyData(response.data);
}

QCoro::Task<ProductReview> ProductReviewRepositoryImpl::updateReply(QString reviewId, QString text)
{
    const QString path = reviewReplyPath(reviewId);
    const RequestBody body = QJsonValue(QJsonObject{{QStringLiteral("reply"), text}});
    const auto response = co_await m_client->put(path, body);
    announceChange(RecordKind::review, reviewId, ChangeType::updated, {QStringLiteral("reply")});
    co_return productReviewFromReplyData(response.data);
}

QCoro::Task<void> ProductReviewRepositoryImpl::deleteReply(QString reviewId)
{
    const QString path = reviewReplyPath(reviewId);
    co_await m_client->del(path);
    // Deleting a reply counts as an update, since the review itself remains.
    announceChange(RecordKind::review, reviewId, ChangeType::updated, {QStringLiteral("reply")});
}

} // namespace zv
