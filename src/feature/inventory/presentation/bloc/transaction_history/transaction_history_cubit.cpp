#include "feature/inventory/presentation/bloc/transaction_history/transaction_history_cubit.h"

#include "core/errors/error_message.h"
#include "feature/inventory/domain/repositories/inventory_repository.h"

#include <exception>
#include <optional>

namespace zv {

TransactionHistoryCubit::TransactionHistoryCubit(std::shared_ptr<InventoryRepository> repository, QObject *parent)
    : Cubit<TransactionHistoryState>(TransactionHistoryInitial{}, parent), m_repository(std::move(repository))
{
}

TransactionHistoryCubit::~TransactionHistoryCubit() = default;

Job<> TransactionHistoryCubit::load(TransactionListQuery query)
{
    const TransactionListQuery first = query.copyWith(1);
    emit(TransactionHistoryLoading{});
    std::optional<InventoryTransactionPage> page;
    std::exception_ptr failure;
    try {
        page = co_await m_loads.start(m_repository->listTransactions(first));
    } catch (...) {
        failure = std::current_exception();
    }
    if (page)
        emit(TransactionHistoryLoaded{page->items, page->meta, first});
    else
        emit(TransactionHistoryFailure{errorMessage(failure)});
}

Job<> TransactionHistoryCubit::applyFilter(TransactionListQuery query)
{
    co_await load(query.copyWith(1));
}

Job<> TransactionHistoryCubit::loadMore()
{
    const auto *loaded = std::get_if<TransactionHistoryLoaded>(&state());
    if (!loaded)
        co_return;
    if (loaded->meta.totalPages > 0 && loaded->meta.page >= loaded->meta.totalPages)
        co_return;
    const TransactionHistoryLoaded before = *loaded;
    const TransactionListQuery next = before.query.copyWith(before.meta.page + 1);
    emit(TransactionHistoryLoadingMore{before.items, before.meta, before.query});
    std::optional<InventoryTransactionPage> page;
    try {
        // A new first page begun meanwhile drops this one.
        page = co_await m_loads.join(m_repository->listTransactions(next));
    } catch (...) {
    }
    if (!page) {
        emit(before);
        co_return;
    }
    QList<InventoryTransaction> items = before.items;
    items.append(page->items);
    emit(TransactionHistoryLoaded{std::move(items), page->meta, next});
}

Job<> TransactionHistoryCubit::refreshWithCurrentFilter()
{
    TransactionListQuery query;
    if (const auto *loaded = std::get_if<TransactionHistoryLoaded>(&state()))
        query = loaded->query.copyWith(1);
    else if (const auto *more = std::get_if<TransactionHistoryLoadingMore>(&state()))
        query = more->query.copyWith(1);
    co_await load(query);
}

} // namespace zv
