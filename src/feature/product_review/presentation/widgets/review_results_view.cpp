/*
 * Feeds product reviews to the shared card list as ReviewCard widgets: the callbacks handed to the
 * base class measure, create and rebind a card by its index into m_reviews. setReviews swaps the
 * new list in and then tells the base which rows are unchanged. A change of the manage permission
 * reports no row as unchanged, so all of them are laid out anew. Heights are cached by review id
 * and reused only while the review, the width and the permission all match.
 */
#include "feature/product_review/presentation/widgets/review_results_view.h"

#include "shared/bloc/permission_cubit.h"
#include "shared/bloc/state_holder.h"

#include <algorithm>
#include <utility>

namespace zv {

namespace {

CardArrangement reviewsArrangement(int columns)
{
    CardArrangement arrangement;
    arrangement.kind = CardArrangement::Kind::masonry;
    // A count of 0 or less from the caller becomes a single column.
    arrangement.columns = std::max(1, columns);
    arrangement.rowGap = ReviewResultsView::rowGap;
    arrangement.columnGap = ReviewResultsView::columnGap;
    return arrangement;
}

} // namespace

// The lambdas given to the base class read members that are constructed after it, so they must not
// run until the initializer list is done.
ReviewResultsView::ReviewResultsView(PermissionCubit *permissions, ReviewCard::Actions actions, QWidget *parent)
    : CardListBody(CardDelegate{[this](int index, int width) { return heightOf(index, width); },
                                [this](int index, QWidget *parent) {
                                    return new ReviewCard(m_reviews.at(index), m_permissions, m_actions, parent);
                                },
                                [this](QWidget *card, int index) {
                                    static_cast<ReviewCard *>(card)->setReview(m_reviews.at(index));
                                    return true;
                                },
                                {}},
                   parent),
      m_permissions(permissions), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("reviewsResults"));
    m_canManage = ReviewCard::canManage(permissions);
    setArrangement(reviewsArrangement(1));
    if (permissions)
        connect(permissions, &StateHolder::stateChanged, this, [this] {
            const bool manage = ReviewCard::canManage(m_permissions);
            // Other permission changes end here, without a new layout.
            if (manage == m_canManage)
                return;
            m_canManage = manage;
            // Every card is bound again and measured: the reply button's row comes or goes.
            updateRows(int(m_reviews.size()), [](int) { return false; });
        });
}

QList<ReviewCard *> ReviewResultsView::cards() const
{
    QList<ReviewCard *> out;
    for (QWidget *card : list().cards())
        out.append(static_cast<ReviewCard *>(card));
    return out;
}

ReviewCard *ReviewResultsView::cardAt(int index) const
{
    return static_cast<ReviewCard *>(list().cardAt(index));
}

void ReviewResultsView::setReviews(const QList<ProductReview> &reviews, int columns)
{
    // The new list must be in place before updateRows, because the callbacks read m_reviews; the
    // old one is kept for the comparison. Going from A, B to A, C, B keeps row 0 and rebinds rows
    // 1 and 2.
    const QList<ProductReview> previous = std::exchange(m_reviews, reviews);
    list().setArrangement(reviewsArrangement(columns));
    // Cards of reviews that changed or moved are bound again; the others stay as they are.
    updateRows(int(m_reviews.size()),
               [&](int index) { return index < previous.size() && previous.at(index) == m_reviews.at(index); });
}

int ReviewResultsView::heightOf(int index, int width)
{
    const ProductReview &review = m_reviews.at(index);
    auto it = m_heights.find(review.id);
    if (it != m_heights.end() && it->width == width && it->canManage == m_canManage && it->review == review)
        return it->height;
    const int height = ReviewCard::heightFor(review, width, m_canManage);
    // Inserting under the same id replaces the older entry, so an id holds one height, the last
    // one measured.
    m_heights.insert(review.id, Measured{review, width, m_canManage, height});
    return height;
}

} // namespace zv
