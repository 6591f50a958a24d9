#pragma once

#include "feature/product_review/domain/entities/product_review.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace zv {

struct ProductReviewListResult {
    QList<ProductReview> items;
    int total = 0;
    int page = 1;
    int totalPages = 0;
    bool operator==(const ProductReviewListResult &) const = default;
};

// What one page of the store's reviews is asked with.
struct ProductReviewQuery {
    int page = 1;
    int limit = 10;
    QString query;
    std::optional<int> rating;
    std::optional<bool> replied;
    std::optional<bool> withImages;
    bool operator==(const ProductReviewQuery &) const = default;
};

// The store's review endpoints: a page of reviews, the summary, and the store's reply.
class ProductReviewRepository {
public:
    virtual ~ProductReviewRepository() = default;

    virtual QCoro::Task<ProductReviewListResult> listReviews(ProductReviewQuery query) = 0;
    virtual QCoro::Task<ProductReviewSummary> getSummary() = 0;
    virtual QCoro::Task<ProductReview> reply(QString reviewId, QString text) = 0;
    virtual QCoro::Task<ProductReview> updateReply(QString reviewId, QString text) = 0;
    virtual QCoro::Task<void> deleteReply(QString reviewId) = 0;
};

} // namespace zv
