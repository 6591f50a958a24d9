#pragma once

#include "feature/product_review/domain/entities/product_review.h"
#include "feature/product_review/presentation/widgets/review_card.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QVector>
#include <QWidget>

class QAbstractScrollArea;

namespace zv {

class PermissionCubit;

// The reviews in one column or in a masonry of columns where each card keeps its own height:
// 8 pixels between the cards of a column, 14 between columns. Heights come from the reviews'
// texts, so the whole layout is known up front; cards exist only for the part in view (and
// half a view around it): one that leaves it is kept hidden and shows the next review to come.
class ReviewResultsView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowGap = 8;
    static constexpr int columnGap = 14;

    ReviewResultsView(PermissionCubit *permissions, ReviewCard::Actions actions, QWidget *parent = nullptr);

    void setReviews(const QList<ProductReview> &reviews, int columns);
    // The scroll area this view lies in: what its viewport shows decides which cards exist.
    void watchScrollArea(QAbstractScrollArea *area);
    // The part of this view that is on screen, in its own coordinates.
    QRect visibleArea() const;
    // Lays the cards out again, for a new width or a change of permission.
    void relayout();

    int columns() const { return m_columns; }
    int contentHeight() const { return m_contentHeight; }
    const QVector<QRect> &itemRects() const { return m_rects; }
    // The cards shown, in the reviews' order.
    QList<ReviewCard *> cards() const;
    // The card showing the review at `index`; none while it is out of view.
    ReviewCard *cardAt(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateCards();
    void release(ReviewCard *card);
    ReviewCard *takeCard(int index);
    int heightOf(int index, int width);

    QPointer<PermissionCubit> m_permissions;
    ReviewCard::Actions m_actions;
    QList<ProductReview> m_reviews;
    int m_columns = 1;
    bool m_canManage = false;
    QVector<QRect> m_rects;
    int m_contentHeight = 0;
    int m_laidWidth = -1;
    // The scroll area's viewport, not the area: the cards may still hear from it while the
    // area is being destroyed, when it is no longer a scroll area.
    QPointer<QWidget> m_viewport;
    // Heights by review at the width they were measured for.
    struct Measured {
        ProductReview review;
        int width = 0;
        bool canManage = false;
        int height = 0;
    };
    QHash<QString, Measured> m_heights;
    QHash<int, ReviewCard *> m_cards;
    QList<ReviewCard *> m_spare;
};

} // namespace zv
