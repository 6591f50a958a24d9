#pragma once

#include "feature/promotion/domain/entities/promotion.h"
#include "feature/promotion/presentation/widgets/coupon_card.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QRect>
#include <QVector>

#include <functional>

class QLabel;

namespace zv {

// The coupons of one status tab as a grid or a single-column list, by the window's width.
// Every place follows from the index alone, so the whole layout is known without a card;
// cards exist only for what is on screen and are bound again as the list scrolls. Each tab
// keeps its own scroll position.
class CouponCardsView final : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int spacing = 12;
    using ActionsFor = std::function<CouponCardActions(const Coupon &)>;

    explicit CouponCardsView(QWidget *parent = nullptr);

    // The coupons of each tab; cards whose coupon is unchanged are not bound again.
    void setTabs(QList<Coupon> active, QList<Coupon> inactive);
    // Coupons added after the end of each tab; the cards in view stay as they are.
    void appendToTabs(const QList<Coupon> &active, const QList<Coupon> &inactive);
    void setCurrentTab(int tab);
    int currentTab() const { return m_tab; }
    void setActionsFor(ActionsFor actionsFor);
    // Binds every card again (the actions changed).
    void rebind();
    // Extra scroll room below the content, so that a header over the list can close fully.
    void setScrollReserve(int reserve);

    const QList<Coupon> &coupons() const { return m_tabs[m_tab]; }
    int columnCount() const { return m_columns; }
    const QVector<QRect> &itemRects() const { return m_rects; }
    int contentHeight() const { return m_contentHeight; }
    // The cards on screen, in list order.
    QList<CouponCard *> cards() const;
    QLabel *emptyLabel() const { return m_empty; }
    void relayout();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateVisible();
    void recycleAll();
    void bind(CouponCard *card, int index);

    QList<Coupon> m_tabs[2];
    int m_offsets[2] = {0, 0};
    int m_tab = 0;
    ActionsFor m_actionsFor;
    QVector<QRect> m_rects;
    int m_contentHeight = 0;
    int m_columns = 1;
    int m_reserve = 0;
    int m_cardFloor = 0;
    QHash<int, CouponCard *> m_active;
    QList<CouponCard *> m_spare;
    QLabel *m_empty;
};

} // namespace zv
