#pragma once

#include "feature/product_review/domain/repositories/product_review_repository.h"

#include <QJsonObject>
#include <QJsonValue>

namespace zv {

struct ApiMeta;

// Tolerant readers: malformed fields fall back to 0, none or empty, never fail.
ProductReview productReviewFromJson(const QJsonObject &json);
ProductReviewSummary productReviewSummaryFromJson(const QJsonObject &json);

// The query of a list request, keys in wire order: page, limit, rating, replied, has_images, q.
QList<std::pair<QString, QString>> productReviewQueryItems(const ProductReviewQuery &query);
// A list answer: the envelope's paging block, then the data part (a bare array, or an object
// with "data" and "meta"); pages from the total when the service leaves them out.
ProductReviewListResult productReviewListFromAnswer(const std::optional<QJsonValue> &data,
                                                    const std::optional<ApiMeta> &meta, int requestedPage);
// The summary answer's data part, or the empty summary.
ProductReviewSummary productReviewSummaryFromData(const std::optional<QJsonValue> &data);
// The review of a reply answer; anything but an object throws "Unexpected review response shape".
ProductReview productReviewFromReplyData(const std::optional<QJsonValue> &data);

} // namespace zv
