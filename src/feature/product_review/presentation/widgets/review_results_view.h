#pragma once

#include "feature/product_review/domain/entities/product_review.h"
#include "feature/product_review/presentation/widgets/review_card.h"
#include "shared/widgets/card_list_view.h"

#include <QHash>
#include <QList>
#include <QPointer>

namespace zv {

class PermissionCubit;

// The reviews in one column or in a masonry of columns on the shared card list, each card
// keeping its own height: 8 pixels between the cards of a column, 14 between columns. Heights
// come from the reviews' texts, so the whole layout is known up front; cards exist only for the
// part in view (and half a view around it): one that leaves it is kept hidden and shows the
// next review to come.
class ReviewResultsView final : public CardListBody {
    Q_OBJECT
public:
    static constexpr int rowGap = 8;
    static constexpr int columnGap = 14;

    ReviewResultsView(PermissionCubit *permissions, ReviewCard::Actions actions, QWidget *parent = nullptr);

    void setReviews(const QList<ProductReview> &reviews, int columns);

    int columns() const { return list().arrangement().columns; }
    // The cards shown, in the reviews' order.
    QList<ReviewCard *> cards() const;
    // The card showing the review at `index`; none while it is out of view.
    ReviewCard *cardAt(int index) const;

private:
    int heightOf(int index, int width);

    QPointer<PermissionCubit> m_permissions;
    ReviewCard::Actions m_actions;
    QList<ProductReview> m_reviews;
    bool m_canManage = false;
    // Heights by review at the width they were measured for.
    struct Measured {
        ProductReview review;
        int width = 0;
        bool canManage = false;
        int height = 0;
    };
    QHash<QString, Measured> m_heights;
};

} // namespace zv
