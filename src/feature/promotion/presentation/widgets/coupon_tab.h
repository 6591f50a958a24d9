#pragma once

#include "feature/promotion/presentation/pages/promotion_page_services.h"

#include <QList>
#include <QWidget>

#include <memory>

namespace zv {

class CouponCardsView;
class CouponCubit;
class EasyRefreshController;
class EasyRefresher;
struct Coupon;

// The coupon section of the promotions page: the active and inactive tabs over the holder's
// list, paged through one refresher, the cards' actions, the bulk generation sheet and the
// analytics of a tapped coupon. It keeps the last loaded list, so the cards stay while the
// holder passes through other states.
class CouponTab final : public QWidget {
    Q_OBJECT
public:
    static constexpr int dialogFrom = 950;

    CouponTab(std::shared_ptr<CouponCubit> cubit, PromotionPageServices services, QWidget *parent = nullptr);
    ~CouponTab() override;

    CouponCardsView *cardsView() const;
    EasyRefresher *refresher() const;
    const QList<Coupon> &cachedCoupons() const;
    // What the state view shows: "spinner", "error", "empty" or "list".
    QString shownView() const;
    bool isBusy() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv
