#pragma once

#include "feature/product_review/domain/entities/product_review.h"

#include <QFrame>

#include <functional>

namespace zv {

class PermissionCubit;

// One review: the reviewer, stars, product, texts and photos, and the store's reply. The
// reply button and the reply menu are only for holders of ("review", "manage").
class ReviewCard final : public QFrame {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const ProductReview &)> reply;       // a new reply, or changing one
        std::function<void(const ProductReview &)> deleteReply;
        std::function<void(const QString &url)> openImage;
    };

    ReviewCard(const ProductReview &review, PermissionCubit *permissions, Actions actions, QWidget *parent = nullptr);

    const ProductReview &review() const { return m_review; }

private:
    ProductReview m_review;
};

// The store's figures: average, count, replied and unreplied, and the stars' breakdown.
class ReviewSummaryCard final : public QFrame {
    Q_OBJECT
public:
    explicit ReviewSummaryCard(QWidget *parent = nullptr);
    void setSummary(const std::optional<ProductReviewSummary> &summary);
};

} // namespace zv
