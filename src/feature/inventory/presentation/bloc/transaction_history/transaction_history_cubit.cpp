/*
 * Loads the movement history page by page and keeps the rows and their query in one state. First
 * pages all pass through load(), which applyFilter() and refreshWithCurrentFilter() call, while
 * loadMore() asks for the next one. The loader fetches through fetchPage() and stores its results
 * through ListAccess.
 */
#include "feature/inventory/presentation/bloc/transaction_history/transaction_history_cubit.h"

#include "feature/inventory/domain/repositories/inventory_repository.h"

namespace zv {

namespace {
constexpr int historyPageSize = 20;
}

TransactionHistoryCubit::TransactionHistoryCubit(std::shared_ptr<InventoryRepository> repository, QObject *parent)
    : Cubit<TransactionHistoryState>(TransactionHistoryState{}, parent), m_repository(std::move(repository)),
      m_pages(historyPageSize, "[TransactionHistoryCubit]")
{
}

TransactionHistoryCubit::~TransactionHistoryCubit() = default;

struct TransactionHistoryCubit::ListAccess {
    TransactionHistoryCubit *cubit;
    const PagedList<InventoryTransaction, TransactionListQuery> &read() const { return cubit->state().list; }
    void write(PagedList<InventoryTransaction, TransactionListQuery> list) const
    {
        // A failed further page shows nothing: the list stays as it was, and the next scroll asks again.
        if (list.isFailed() && list.page > 0) {
            // Back to loaded, which is the phase loadMore() requires. A failure with page 0 is
            // passed on and shows as isFailure().
            list.phase = PagedPhase::loaded;
            list.error.reset();
        }
        cubit->emit(TransactionHistoryState{std::move(list)});
    }
    // A further page lands on the movements held, which are neither copied nor compared.
    template <class Change> void amend(const Change &change) const
    {
        cubit->amend([&change](TransactionHistoryState &state) { change(state.list); });
    }
};

// Takes the query by value, because a reference could dangle while the coroutine waits.
Job<PagedAnswer<InventoryTransaction>> TransactionHistoryCubit::fetchPage(TransactionListQuery query, int page)
{
    const std::shared_ptr<InventoryRepository> repository = m_repository;
    const InventoryTransactionPage answer = co_await repository->listTransactions(query.copyWith(page));
    co_return PagedAnswer<InventoryTransaction>{answer.items, answer.meta.totalPages, answer.meta.total};
}

auto TransactionHistoryCubit::pageFetcher()
{
    // The loader's size argument is not used; the request is built from the query and page alone.
    return [this](const TransactionListQuery &query, int page, int) { return fetchPage(query, page); };
}

Job<> TransactionHistoryCubit::load(TransactionListQuery query)
{
    if (isClosed())
        co_return;
    // A query taken from a later page, say 3, is set back to page 1 here.
    co_await m_pages.first(this, query.copyWith(1), ListAccess{this}, pageFetcher());
}

Job<> TransactionHistoryCubit::applyFilter(TransactionListQuery query)
{
    co_await load(std::move(query));
}

Job<> TransactionHistoryCubit::loadMore()
{
    if (isClosed() || !state().isLoaded())
        co_return;
    co_await m_pages.more(this, ListAccess{this}, pageFetcher());
}

Job<> TransactionHistoryCubit::refreshWithCurrentFilter()
{
    const TransactionHistoryState &now = state();
    // load() receives its own copy of the query, so replacing the list does not disturb it. During
    // a first load or after a failed one, the filters are not reused.
    co_await load(now.isLoaded() || now.isLoadingMore() ? now.list.query : TransactionListQuery{});
}

} // namespace zv
