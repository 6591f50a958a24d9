#pragma once

#include "core/utils/job.h"
#include "core/utils/ordered_json.h"
#include "feature/promotion/domain/repositories/promotion_repository.h"
#include "feature/promotion/presentation/bloc/coupon/coupon_state.h"
#include "shared/bloc/cubit.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace zv {

// The store's coupons, 20 a page, and every coupon operation. Nothing throws to the caller:
// a failure becomes an error state with errorMessage's text. Operations are not serialised;
// the answer that arrives last decides the list.
class CouponCubit final : public Cubit<CouponState> {
    Q_OBJECT
public:
    static constexpr int pageSize = 20;

    explicit CouponCubit(std::shared_ptr<PromotionRepository> repository, QObject *parent = nullptr);

    // Without refresh the page number stays, so the list becomes that one page alone.
    Job<bool> loadCoupons(bool refresh = false);
    // Runs only from a loaded state with more to come and no load-more shown; false only when
    // the request failed.
    Job<bool> loadMoreCoupons();
    Job<bool> refreshCoupons();
    Job<> createCoupon(Coupon coupon);
    Job<> updateCoupon(Coupon coupon);
    Job<> deleteCoupon(QString id);
    Job<> pauseCoupon(QString id);
    Job<> resumeCoupon(QString id);
    Job<> bulkGenerate(json::OrderedObject body);
    Job<> loadAnalytics(QString id);

    // Active first, then inactive; both entries are there even when empty.
    static QList<std::pair<CouponStatus, QList<Coupon>>> getCouponsByStatus(const QList<Coupon> &coupons);

    const QList<Coupon> &coupons() const { return m_coupons; }
    int page() const { return m_page; }
    bool hasMore() const { return m_hasMore; }

private:
    // Emits `busy`, runs the call, emits the state it gives back and, when asked, reloads page 1.
    // A failing call emits an error and nothing else.
    Job<> write(CouponState busy, std::function<QCoro::Task<CouponState>()> call, bool reload);
    coupon_state::Loaded loadedState(bool isLoadingMore) const;

    std::shared_ptr<PromotionRepository> m_repository;
    int m_page = 1;
    bool m_hasMore = true;
    QList<Coupon> m_coupons;
};

} // namespace zv
