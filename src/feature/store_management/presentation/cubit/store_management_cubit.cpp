#include "feature/store_management/presentation/cubit/store_management_cubit.h"

#include "core/errors/error_message.h"
#include "feature/store_management/domain/repositories/store_management_repository.h"

#include <exception>

namespace zv::store_admin {

StoreManagementCubit::StoreManagementCubit(std::shared_ptr<StoreManagementRepository> repository, QObject *parent)
    : Cubit(StoreManagementState{}, parent), m_repository(std::move(repository))
{
}

Job<> StoreManagementCubit::load(bool refresh)
{
    if (isClosed())
        co_return;
    StoreManagementState next = state();
    next.status = StoreManagementStatus::loading;
    if (refresh) {
        // A new query: a page still in flight for the old one is dropped.
        m_pages.drop();
        next.stores.clear();
        next.page = 1;
        next.hasMore = true;
        next.error.reset();
    }
    emit(next);
    const int page = refresh ? 1 : state().page;
    const std::optional<QString> searchText = state().search;
    std::optional<StoreStatus> status;
    if (state().filterStatus)
        status = storeStatusFromText(*state().filterStatus);
    std::shared_ptr<StoreManagementRepository> repository = m_repository;
    try {
        const AdminStorePage answer = co_await m_pages.join(repository->getStores(page, searchText, status));
        StoreManagementState done = state();
        done.status = StoreManagementStatus::loaded;
        if (refresh)
            done.stores = answer.stores;
        else
            done.stores.append(answer.stores);
        done.total = answer.total;
        done.page = page + 1;
        done.hasMore = answer.stores.size() >= StoreManagementRepository::storesPageSize;
        emit(done);
    } catch (...) {
        StoreManagementState failed = state();
        failed.status = StoreManagementStatus::error;
        failed.error = errorMessage(std::current_exception());
        emit(failed);
    }
}

Job<> StoreManagementCubit::search(QString text)
{
    StoreManagementState next = state();
    next.search = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    emit(next);
    co_await load(true);
}

Job<> StoreManagementCubit::filterByStatus(std::optional<QString> status)
{
    StoreManagementState next = state();
    next.filterStatus = status;
    emit(next);
    co_await load(true);
}

Job<> StoreManagementCubit::resetAndReload()
{
    StoreManagementState next = state();
    next.search.reset();
    next.filterStatus.reset();
    emit(next);
    co_await load(true);
}

Job<bool> StoreManagementCubit::updateStatus(QString storeId, StoreStatus status)
{
    if (isClosed())
        co_return false;
    StoreManagementState busy = state();
    busy.actionLoading = true;
    busy.error.reset();
    emit(busy);
    std::shared_ptr<StoreManagementRepository> repository = m_repository;
    try {
        co_await repository->updateStoreStatus(storeId, status);
        StoreManagementState done = state();
        for (AdminStore &store : done.stores)
            if (store.id == storeId)
                store.status = storeStatusWire(status);
        done.actionLoading = false;
        emit(done);
        co_return true;
    } catch (...) {
        StoreManagementState failed = state();
        failed.actionLoading = false;
        failed.error = errorMessage(std::current_exception());
        emit(failed);
        co_return false;
    }
}

} // namespace zv::store_admin
