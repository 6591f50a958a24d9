/*
 * Declares the repository that reaches the review endpoints through a shared HTTP client; its
 * coroutines take their arguments by value, so these stay valid while a request is pending.
 */
#pragma once

#include "feature/product_review/domain/repositories/product_review_repository.h"

#include <memory>

namespace zv {

class ApiClient;

class ProductReviewRepositoryImpl final : public ProductReviewRepository {
public:
    explicit ProductReviewRepositoryImpl(std::shared_ptr<ApiClient> client);

    QCoro::Task<ProductReviewListResult> listReviews(ProductReviewQuery query) override;
    QCoro::Task<ProductReviewSummary> getSummary() override;
    QCoro::Task<ProductReview> reply(QString reviewId, QString text) override;
    QCoro::Task<ProductReview> updateReply(QString reviewId, QString text) override;
    QCoro::Task<void> deleteReply(QString reviewId) override;

private:
    std::shared_ptr<ApiClient> m_client;
};

} // namespace zv
