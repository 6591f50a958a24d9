/*
 * Holds the coupon pages and runs the coupon writes, showing both through a single state. The
 * pages live in m_list, which the paging helper m_pages reads and writes through ListAccess; each
 * write to the list also shows the matching state. Writes go through write(), which shows a busy
 * state, awaits the repository, shows the outcome and then reads the list again. Write outcomes
 * change the state but not m_list, so the two can differ for a while. Coupon changes made
 * elsewhere arrive through the change follower and lead to a quiet reread.
 */
#include "feature/promotion/presentation/bloc/coupon/coupon_cubit.h"

#include "core/errors/error_message.h"
#include "feature/promotion/presentation/bloc/promotion_list.h"
#include "shared/bloc/change_follower.h"

#include <exception>
#include <optional>

namespace zv {

CouponCubit::CouponCubit(std::shared_ptr<PromotionRepository> repository, QObject *parent)
    : Cubit(coupon_state::Initial{}, parent), m_repository(std::move(repository)),
      m_changes(new ChangeFollower(this, {RecordKind::coupon},
                                   [this](QList<RecordChange> changes) { return takeChanges(std::move(changes)); })){
}

bool CouponCubit::followingChange() const
{
    return m_changes->isBusy();
}

// The paging helper's view of this cubit: a plain pointer that owns nothing, so it must not
// outlive the cubit. All list changes pass through write(), which keeps m_list and the shown state
// in step.
struct CouponCubit::ListAccess {
    CouponCubit *cubit;
    const CouponList &read() const { return cubit->m_list; }
    void write(CouponList list) const
    {
        showPromotionList<coupon_state::Loading, coupon_state::Loaded, coupon_state::Error>(
            cubit->m_list, std::move(list), [this](CouponState state) { cubit->emit(std::move(state)); });
    }
};

Job<bool> CouponCubit::loadCoupons(bool /*refresh*/)
{
    const auto pages = [repository = m_repository](CouponListQuery, int page, int size) {
        return repository->getCoupons(page, size);
    };
    // The choice rests on m_list and not on state(), since a write may have left state() at
    // Success or Error while the pages are still held. A list that never loaded, or is still in
    // its first load, starts from the beginning; otherwise it is refreshed.
    if (m_list.phase == PagedPhase::idle || m_list.isFirstLoad())
        co_await m_pages.first(this, CouponListQuery{}, ListAccess{this}, pages);
    else
        co_await m_pages.refresh(this, ListAccess{this}, pages);
    co_return !m_list.isFailed();
}

Job<bool> CouponCubit::loadMoreCoupons()
{
    // Having nothing to fetch counts as success. While the state is not Loaded, as after a failed
    // write, no page is asked for. The pointer refers into the current state, so it must not be
    // used after the co_await, when a new state may have replaced it.
    const auto *loaded = std::get_if<coupon_state::Loaded>(&state());
    if (!loaded || !loaded->hasMore() || loaded->isLoadingMore())
        co_return true;
    const auto pages = [repository = m_repository](CouponListQuery, int page, int size) {
        return repository->getCoupons(page, size);
    };
    co_await m_pages.more(this, ListAccess{this}, pages);
    co_return !m_list.isFailed();
}

Job<bool> CouponCubit::refreshCoupons()
{
    co_return co_await loadCoupons(true);
}

// Takes call by value on purpose: the lambdas are coroutines whose captures live in the function
// object, and this frame keeps that object alive until they finish. With reload set, a successful
// write shows its outcome first and then the list.
Job<> CouponCubit::write(CouponState busy, std::function<QCoro::Task<CouponState>()> call, bool reload)
{
    emit(std::move(busy));
    std::optional<CouponState> outcome;
    QString failure;
    try {
        // This holder reads its own writes back; the notice tells the other pages.
        const auto own = m_changes->ownWrite();
        // The repository announces its change inside this call, so the guard above has to cover
        // it. The guard ends with the try block, before any reload starts.
        outcome = co_await call();
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    }
    // A failure leaves the error state showing and skips the reload, which would replace the
    // message.
    if (!outcome) {
        emit(coupon_state::Error{failure});
        co_return;
    }
    // A write without an outcome of its own hands back the busy state, which emits nothing.
    emit(std::move(*outcome));
    if (reload)
        co_await refreshCoupons();
}

Job<> CouponCubit::createCoupon(Coupon coupon)
{
    const auto repository = m_repository;
    auto call = [repository, coupon]() -> QCoro::Task<CouponState> {
        co_await repository->createCoupon(coupon);
        co_return coupon_state::Success{};
    };
    co_await write(coupon_state::Submitting{}, call, true);
}

Job<> CouponCubit::updateCoupon(Coupon coupon)
{
    const auto repository = m_repository;
    auto call = [repository, coupon]() -> QCoro::Task<CouponState> {
        co_await repository->updateCoupon(coupon);
        co_return coupon_state::Success{};
    };
    co_await write(coupon_state::Submitting{}, call, true);
}

// Loading is both the busy state and the outcome, so listeners get no separate success state; the
// reload that follows shows the list without the coupon.
Job<> CouponCubit::deleteCoupon(QString id)
{
    const auto repository = m_repository;
    auto call = [repository, id]() -> QCoro::Task<CouponState> {
        co_await repository->deleteCoupon(id);
        co_return coupon_state::Loading{};
    };
    co_await write(coupon_state::Loading{}, call, true);
}

Job<> CouponCubit::pauseCoupon(QString id)
{
    const auto repository = m_repository;
    auto call = [repository, id]() -> QCoro::Task<CouponState> {
        co_await repository->pauseCoupon(id);
        co_return coupon_state::Paused{};
    };
    co_await write(coupon_state::Submitting{}, call, true);
}

Job<> CouponCubit::resumeCoupon(QString id)
{
    const auto repository = m_repository;
    auto call = [repository, id]() -> QCoro::Task<CouponState> {
        co_await repository->resumeCoupon(id);
        co_return coupon_state::Resumed{};
    };
    co_await write(coupon_state::Submitting{}, call, true);
}

// The outcome carries the generated codes. The reload then moves the state on, so a listener has
// to take the codes from BulkGenerated when it is shown.
Job<> CouponCubit::bulkGenerate(json::OrderedObject body)
{
    const auto repository = m_repository;
    auto call = [repository, body]() -> QCoro::Task<CouponState> {
        co_return coupon_state::BulkGenerated{co_await repository->bulkGenerateCoupons(body)};
    };
    co_await write(coupon_state::Submitting{}, call, true);
}

// Borrows write() for its busy and error handling, but asks for no reload, because list states
// would replace the analytics just shown.
Job<> CouponCubit::loadAnalytics(QString id)
{
    const auto repository = m_repository;
    auto call = [repository, id]() -> QCoro::Task<CouponState> {
        co_return coupon_state::AnalyticsLoaded{co_await repository->getCouponAnalytics(id)};
    };
    co_await write(coupon_state::Loading{}, call, false);
}

// Both groups are present even when empty, active first, and each keeps the order of the input.
// Coupons A active, B inactive and C active give active {A, C} and inactive {B}.
QList<std::pair<CouponStatus, QList<Coupon>>> CouponCubit::getCouponsByStatus(const QList<Coupon> &coupons)
{
    QList<std::pair<CouponStatus, QList<Coupon>>> groups{{CouponStatus::active, {}}, {CouponStatus::inactive, {}}};
    for (const Coupon &coupon : coupons)
        groups[coupon.status == CouponStatus::active ? 0 : 1].second.append(coupon);
    return groups;
}

// Changed elsewhere (a wizard with a holder of its own, say): the pages shown are read again
// quietly.
Job<> CouponCubit::takeChanges(QList<RecordChange> changes)
{
    (void)changes;
    // Which records changed does not matter here, since the reread covers the pages and not single
    // coupons.
    const auto pages = [repository = m_repository](CouponListQuery, int page, int size) {
        return repository->getCoupons(page, size);
    };
    co_await m_pages.reread(this, ListAccess{this}, pages);
}

} // namespace zv
