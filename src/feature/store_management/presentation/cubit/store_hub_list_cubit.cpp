#include "feature/store_management/presentation/cubit/store_hub_list_cubit.h"

#include "core/errors/error_message.h"
#include "feature/store_management/domain/repositories/store_management_repository.h"

#include <QPointer>

#include <exception>

namespace zv::store_admin {

template <class User>
QCoro::Task<> StoreHubListCubit<User>::loadPage(std::function<QCoro::Task<Page>(StoreManagementRepository &)> fetch)
{
    if (this->isClosed())
        co_return;
    const quint64 query = ++m_load;
    State next = this->state();
    next.status = StoreManagementStatus::loading;
    next.error.reset();
    this->emit(next);
    QPointer<StoreHubListCubit> self(this);
    std::shared_ptr<StoreManagementRepository> repository = m_repository;
    try {
        const Page page = co_await fetch(*repository);
        if (!self || query != m_load)
            co_return;
        State done = this->state();
        done.status = StoreManagementStatus::loaded;
        done.users = page.users;
        done.total = page.total;
        this->emit(done);
    } catch (...) {
        if (!self || query != m_load)
            co_return;
        State failed = this->state();
        failed.status = StoreManagementStatus::error;
        failed.error = errorMessage(std::current_exception());
        this->emit(failed);
    }
}

template <class User>
QCoro::Task<bool> StoreHubListCubit<User>::runAction(std::function<QCoro::Task<>(StoreManagementRepository &)> call,
                                                     std::function<QCoro::Task<>()> reload)
{
    QPointer<StoreHubListCubit> self(this);
    const bool done = co_await runActionInPlace(std::move(call), [](State &) {});
    if (done && self)
        co_await reload();
    co_return done;
}

template <class User>
QCoro::Task<bool> StoreHubListCubit<User>::runActionInPlace(std::function<QCoro::Task<>(StoreManagementRepository &)> call,
                                                            std::function<void(State &)> onDone)
{
    if (this->isClosed())
        co_return false;
    State busy = this->state();
    busy.actionLoading = true;
    busy.error.reset();
    this->emit(busy);
    QPointer<StoreHubListCubit> self(this);
    std::shared_ptr<StoreManagementRepository> repository = m_repository;
    try {
        co_await call(*repository);
        if (!self)
            co_return false;
        State done = this->state();
        done.actionLoading = false;
        onDone(done);
        this->emit(done);
        co_return true;
    } catch (...) {
        if (!self)
            co_return false;
        State failed = this->state();
        failed.actionLoading = false;
        failed.error = errorMessage(std::current_exception());
        this->emit(failed);
        co_return false;
    }
}

template class StoreHubListCubit<AdminStoreUser>;
template class StoreHubListCubit<StoreStaffUser>;

} // namespace zv::store_admin
