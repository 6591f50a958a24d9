#pragma once

#include "core/utils/job.h"
#include "feature/inventory/presentation/bloc/transaction_history/transaction_history_state.h"
#include "shared/bloc/cubit.h"


#include <memory>

namespace zv {

class InventoryRepository;

// The paged movement history of the stock dashboard. Nothing is thrown to the caller. A
// first page answering after a newer request started is dropped, and so is a further page
// overtaken by a new first page, so the list always matches the filters last asked for.
class TransactionHistoryCubit final : public Cubit<TransactionHistoryState> {
    Q_OBJECT
public:
    explicit TransactionHistoryCubit(std::shared_ptr<InventoryRepository> repository, QObject *parent = nullptr);
    ~TransactionHistoryCubit() override;

    Job<> load(TransactionListQuery query);
    Job<> applyFilter(TransactionListQuery query);
    // Only from loaded, and only while the meta tells of further pages (or of none at all).
    Job<> loadMore();
    // The state's query again from page 1; without a loaded list, the plain query.
    Job<> refreshWithCurrentFilter();

private:
    std::shared_ptr<InventoryRepository> m_repository;
    Newest m_loads;
};

} // namespace zv
