#pragma once

#include "feature/promotion/domain/entities/promotion.h"
#include "feature/promotion/presentation/widgets/coupon_card.h"
#include "feature/promotion/presentation/widgets/promotion_cards_view.h"

#include <QList>

#include <QDateTime>

#include <functional>

class QLabel;

namespace zv {

// The coupons of one status tab as a grid or a single-column list, by the window's width.
class CouponCardsView final : public PromotionCardsView {
    Q_OBJECT
public:
    using ActionsFor = std::function<CouponCardActions(const Coupon &)>;

    explicit CouponCardsView(QWidget *parent = nullptr);
    ~CouponCardsView() override;

    // The coupons of each tab; cards whose coupon is unchanged are not bound again.
    void setTabs(QList<Coupon> active, QList<Coupon> inactive);
    // Coupons added after the end of each tab; the cards in view stay as they are.
    void appendToTabs(const QList<Coupon> &active, const QList<Coupon> &inactive);
    void setActionsFor(ActionsFor actionsFor);
    // The time the cards tell a scheduled coupon by.
    void setClock(std::function<QDateTime()> clock);

    const QList<Coupon> &coupons() const { return m_tabs[currentTab()]; }
    // The cards on screen, in list order.
    QList<CouponCard *> cards() const { return cardsAs<CouponCard>(); }
    QLabel *emptyLabel() const;

protected:
    int rowCount(int tab) const override { return int(m_tabs[tab].size()); }
    QWidget *makeCard(QWidget *parent) override;
    void bindCard(QWidget *card, int index) override;
    int columnsFor(int width, int windowWidth) const override;
    double tileRatio(int windowWidth) const override;

private:
    QList<Coupon> m_tabs[2];
    ActionsFor m_actionsFor;
    std::function<QDateTime()> m_clock;
};

} // namespace zv
