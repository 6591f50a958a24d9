/*
 * Drives the paged store list and the status changes of single stores. The paged loader decides
 * what to fetch and when; it reaches the cubit through ListAccess, which reads and writes the
 * list, and through pageFetcher, which turns a query and page number into a repository call.
 * Search, filter, reset and refresh all go through startOver with a query, while scrolling on asks
 * for more under the current one. Changes reported by the change follower lead to a reread of the
 * pages.
 */
#include "feature/store_management/presentation/cubit/store_management_cubit.h"

#include "core/errors/error_message.h"
#include "feature/store_management/domain/repositories/store_management_repository.h"
#include "shared/bloc/change_follower.h"

#include <exception>

namespace zv::store_admin {

StoreManagementCubit::StoreManagementCubit(std::shared_ptr<StoreManagementRepository> repository, QObject *parent)
    : Cubit(StoreManagementState{}, parent), m_repository(std::move(repository)),
      m_pages(StoreManagementRepository::storesPageSize, "[StoreManagementCubit]")
{
    m_changes = new ChangeFollower(this, {RecordKind::store, RecordKind::subscription},
                                   [this](QList<RecordChange> changes) { return takeChanges(std::move(changes)); });
}

// The loader's view of the cubit's state. Each write also derives the outer status, error and
// total from the list, so these stay in step with its phase.
struct StoreManagementCubit::ListAccess {
    StoreManagementCubit *cubit;
    const PagedList<AdminStore, StoreListQuery> &read() const { return cubit->state().list; }
    void write(PagedList<AdminStore, StoreListQuery> list) const
    {
        StoreManagementState next = cubit->state();
        if (list.isFirstLoad())
            next.error.reset();
        if (list.isBusy())
            next.status = StoreManagementStatus::loading;
        else if (list.phase == PagedPhase::loaded)
            next.status = StoreManagementStatus::loaded;
        else if (list.isFailed()) {
            next.status = StoreManagementStatus::error;
            next.error = list.error;
        }
        // A list that carries no total leaves the last known number in place. This and the error
        // are read before the list is moved from below.
        if (list.total)
            next.total = *list.total;
        next.list = std::move(list);
        cubit->emit(std::move(next));
    }
};

// The query is taken by value because the coroutine still needs it after the caller's reference
// may be gone. The filter text becomes a StoreStatus here; without a filter, the repository gets
// no status.
Job<PagedAnswer<AdminStore>> StoreManagementCubit::fetchPage(StoreListQuery query, int page)
{
    std::optional<StoreStatus> status;
    if (query.filterStatus)
        status = storeStatusFromText(*query.filterStatus);
    const auto repository = m_repository;
    const AdminStorePage answer = co_await repository->getStores(page, query.search, status);
    co_return PagedAnswer<AdminStore>{answer.stores, 0, answer.total};
}

// The return type is deduced, so this definition must stay above load, startOver and takeChanges,
// which call it.
auto StoreManagementCubit::pageFetcher()
{
    return [this](const StoreListQuery &query, int page, int) { return fetchPage(query, page); };
}

Job<> StoreManagementCubit::load(bool refresh)
{
    if (isClosed())
        co_return;
    // An idle list has no page yet, so even a plain load starts at the first one. After that,
    // load() continues the list and load(true) begins it again with the same search and filter.
    if (refresh || state().list.phase == PagedPhase::idle)
        co_await startOver(state().list.query);
    else
        co_await m_pages.more(this, ListAccess{this}, pageFetcher());
}

Job<> StoreManagementCubit::startOver(StoreListQuery query)
{
    co_await m_pages.first(this, std::move(query), ListAccess{this}, pageFetcher());
}

Job<> StoreManagementCubit::search(QString text)
{
    // Starting from the current query keeps the status filter while the text changes;
    // filterByStatus keeps the search in the same way.
    StoreListQuery query = state().list.query;
    query.search = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    co_await startOver(std::move(query));
}

Job<> StoreManagementCubit::filterByStatus(std::optional<QString> status)
{
    StoreListQuery query = state().list.query;
    query.filterStatus = std::move(status);
    co_await startOver(std::move(query));
}

Job<> StoreManagementCubit::resetAndReload()
{
    co_await startOver(StoreListQuery{});
}

Job<bool> StoreManagementCubit::updateStatus(QString storeId, StoreStatus status, QString reason)
{
    if (isClosed())
        co_return false;
    StoreManagementState busy = state();
    busy.actionLoading = true;
    busy.error.reset();
    emit(busy);
    std::shared_ptr<StoreManagementRepository> repository = m_repository;
    try {
        {
            // This holder puts its own change in place; the notice tells the other pages.
            const auto own = m_changes->ownWrite();
            co_await repository->updateStoreStatus(storeId, status, reason);
        }
        // The list may have changed during the request, so the row is looked up by id in the
        // current state. If the store is not among the loaded rows, just the busy flag changes.
        StoreManagementState done = state();
        for (AdminStore &store : done.list.rows)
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

bool StoreManagementCubit::followingChange() const
{
    return m_changes->isBusy();
}

// A store changed elsewhere (its detail, its subscription): the pages shown are read again
// quietly, under the same search and status.
Job<> StoreManagementCubit::takeChanges(QList<RecordChange> changes)
{
    (void)changes;
    // What changed is not looked at: one store or several, the same reread follows.
    co_await m_pages.reread(this, ListAccess{this}, pageFetcher());
}

} // namespace zv::store_admin
