#pragma once

#include "core/utils/job.h"
#include "feature/inventory/presentation/bloc/transaction_history/transaction_history_state.h"
#include "shared/bloc/cubit.h"
#include "shared/bloc/paged_loader.h"

#include <memory>

namespace zv {

class InventoryRepository;

// The paged movement history of the stock dashboard. Nothing is thrown to the caller. Each new
// first page replaces the query before it: a page asked under an older query is dropped when it
// answers, so the list always matches the filters last asked for.
class TransactionHistoryCubit final : public Cubit<TransactionHistoryState> {
    Q_OBJECT
public:
    explicit TransactionHistoryCubit(std::shared_ptr<InventoryRepository> repository, QObject *parent = nullptr);
    ~TransactionHistoryCubit() override;

    Job<> load(TransactionListQuery query);
    Job<> applyFilter(TransactionListQuery query);
    // Only from loaded, and only while more pages follow.
    Job<> loadMore();
    // The state's query again from page 1; without a loaded list, the plain query.
    Job<> refreshWithCurrentFilter();

private:
    struct ListAccess;
    Job<PagedAnswer<InventoryTransaction>> fetchPage(TransactionListQuery query, int page);
    auto pageFetcher();

    std::shared_ptr<InventoryRepository> m_repository;
    PagedLoader<InventoryTransaction, TransactionListQuery> m_pages;
};

} // namespace zv
