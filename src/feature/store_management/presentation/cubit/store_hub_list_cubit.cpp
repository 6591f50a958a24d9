/*
 * Shared engine of the lists of a store's people: subclasses supply the request as a function, and
 * this code wraps it in state changes. Loads report through `status` and actions through
 * `actionLoading`, so the two can overlap, and both write failures to the same `error`. After each
 * await the state is read afresh before it is changed.
 */
#include "feature/store_management/presentation/cubit/store_hub_list_cubit.h"

#include "core/errors/error_message.h"
#include "feature/store_management/domain/repositories/store_management_repository.h"

#include <exception>

namespace zv::store_admin {

template <class User>
Job<> StoreHubListCubit<User>::loadPage(std::function<QCoro::Task<Page>(StoreManagementRepository &)> fetch)
{
    if (this->isClosed())
        co_return;
    State next = this->state();
    next.status = StoreManagementStatus::loading;
    next.error.reset();
    this->emit(next);
    std::shared_ptr<StoreManagementRepository> repository = m_repository;
    try {
        const Page page = co_await m_loads.start(fetch(*repository));
        // `next` may be stale by now: an action begun during the request has set actionLoading,
        // and emitting the old copy would clear it.
        State done = this->state();
        done.status = StoreManagementStatus::loaded;
        done.users = page.users;
        done.total = page.total;
        this->emit(done);
    } catch (...) {
        State failed = this->state();
        failed.status = StoreManagementStatus::error;
        failed.error = errorMessage(std::current_exception());
        this->emit(failed);
    }
}

template <class User>
Job<bool> StoreHubListCubit<User>::runAction(std::function<QCoro::Task<>(StoreManagementRepository &)> call,
                                             std::function<Job<>()> reload)
{
    // The empty callback leaves the list alone, as the reload brings the new one. The action is
    // already marked finished when the reload starts, and a failed reload does not alter the
    // result returned.
    const bool done = co_await runActionInPlace(std::move(call), [](State &) {});
    if (done)
        co_await reload();
    co_return done;
}

template <class User>
Job<bool> StoreHubListCubit<User>::runActionInPlace(std::function<QCoro::Task<>(StoreManagementRepository &)> call,
                                                    std::function<void(State &)> onDone)
{
    if (this->isClosed())
        co_return false;
    State busy = this->state();
    busy.actionLoading = true;
    busy.error.reset();
    this->emit(busy);
    std::shared_ptr<StoreManagementRepository> repository = m_repository;
    try {
        co_await call(*repository);
        State done = this->state();
        done.actionLoading = false;
        // Runs on the fresh state before the emit, so the edit and the cleared flag reach
        // listeners as one change.
        onDone(done);
        this->emit(done);
        co_return true;
    } catch (...) {
        State failed = this->state();
        failed.actionLoading = false;
        failed.error = errorMessage(std::current_exception());
        this->emit(failed);
        co_return false;
    }
}

// The member templates are defined in this source file, so each user type needs an instantiation
// here to link.
template class StoreHubListCubit<AdminStoreUser>;
template class StoreHubListCubit<StoreStaffUser>;

} // namespace zv::store_admin
