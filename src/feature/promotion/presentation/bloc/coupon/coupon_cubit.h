#pragma once

#include "core/utils/job.h"
#include "core/utils/ordered_json.h"
#include "feature/promotion/domain/repositories/promotion_repository.h"
#include "feature/promotion/presentation/bloc/coupon/coupon_state.h"
#include "shared/bloc/cubit.h"
#include "shared/bloc/paged_loader.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zv {

class ChangeFollower;
struct RecordChange;

// The store's coupons, 20 a page, and every coupon operation. Nothing throws to the caller:
// a failure becomes an error state with errorMessage's text. The list pages through the shared
// paged list: a reload overtakes a further page still on its way, and only the newest reload's
// answer decides the list.
class CouponCubit final : public Cubit<CouponState> {
    Q_OBJECT
public:
    static constexpr int pageSize = 20;

    explicit CouponCubit(std::shared_ptr<PromotionRepository> repository, QObject *parent = nullptr);

    // Page 1, replacing the list; a reload of a list with rows shows no loading state. The flag
    // is kept for the callers: every reload asks page 1, so the rows and page count agree.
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

    // Everything loaded so far, in the order received.
    const QList<Coupon> &coupons() const { return m_list.rows; }
    int page() const { return m_list.page; }
    bool hasMore() const { return m_list.hasMore; }
    // The whole list's counts, as the newest answer gave them; none when it gave none.

    // Whether a change made elsewhere is still being taken (tests wait on it).
    bool followingChange() const;

private:
    struct ListAccess;
    Job<> takeChanges(QList<RecordChange> changes);

    // Emits `busy`, runs the call, emits the state it gives back and, when asked, reloads page 1.
    // A failing call emits an error and nothing else.
    Job<> write(CouponState busy, std::function<QCoro::Task<CouponState>()> call, bool reload);

    std::shared_ptr<PromotionRepository> m_repository;
    CouponList m_list;
    ChangeFollower *m_changes;
    PagedLoader<Coupon, CouponListQuery> m_pages{pageSize, "[CouponCubit]"};
};

} // namespace zv
