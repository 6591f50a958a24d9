/*
 * Holds the paged stock rows in one InventoryState and runs the transfers and adjustments
 * submitted against them. Loads go through `m_pages`, which fetches with pageFetcher() and hands
 * its results back through ListAccess, where the load status is derived from the list's phase.
 * Writes go through submitWrite(), which touches only the submit fields and leaves the rows alone.
 * Rows change after a write when a change notice reaches takeChanges(), which reads the shown
 * pages again under the query held in the state.
 */
#include "feature/inventory/presentation/bloc/inventory_cubit.h"

#include "core/errors/error_message.h"
#include "feature/inventory/domain/repositories/inventory_repository.h"
#include "shared/bloc/change_follower.h"

#include <QDebug>

#include <algorithm>
#include <exception>

namespace zv {

namespace {
// `operation` is the kind given to submitWrite, so a line reads "[InventoryCubit] transfer failed:
// ...".
void inventoryLogFailure(const char *operation, const std::exception &e)
{
    qInfo().noquote() << QStringLiteral("[InventoryCubit]") << operation << "failed:" << QString::fromUtf8(e.what());
}
} // namespace

QList<InventoryItem> visibleInventoryItems(const QList<InventoryItem> &items)
{
    // Builds a new list on each call and leaves `items` as it is. A page of 20 rows with 3 drafts
    // gives 17 here, so the length of the result says nothing about whether more pages follow.
    QList<InventoryItem> shown;
    shown.reserve(items.size());
    for (const InventoryItem &item : items)
        if (!item.isDraftProduct())
            shown.append(item);
    return shown;
}

InventoryCubit::InventoryCubit(std::shared_ptr<InventoryRepository> repository, QObject *parent)
    : Cubit(InventoryState{}, parent), m_repository(std::move(repository)),
      m_pages(InventoryRepository::pageSize, "[InventoryCubit]"),
      m_changes(new ChangeFollower(this, {RecordKind::stock, RecordKind::product, RecordKind::warehouse},
                                   [this](QList<RecordChange> changes) { return takeChanges(std::move(changes)); }))
{
}

bool InventoryCubit::followingChange() const
{
    return m_changes->isBusy();
}

InventoryCubit::~InventoryCubit() = default;

// The loader's way into the state: read() gives the list held, write() replaces it, amend()
// changes it in place. It holds a bare pointer, so the cubit must outlive it.
struct InventoryCubit::ListAccess {
    InventoryCubit *cubit;
    const PagedList<InventoryItem, InventoryListQuery> &read() const { return cubit->state().list; }
    void write(PagedList<InventoryItem, InventoryListQuery> list) const
    {
        // List and status change in one emit, so a listener does not see the new phase beside the
        // old status.
        InventoryState next = cubit->state();
        next.list = std::move(list);
        follow(next);
        cubit->emit(std::move(next));
    }
    // A further page lands on the rows held, which are neither copied nor compared.
    template <class Change> void amend(const Change &change) const
    {
        cubit->amend([&change](InventoryState &state) {
            change(state.list);
            follow(state);
        });
    }

    // The load status follows the list's phase.
    static void follow(InventoryState &next)
    {
        // A phase that matches none of the branches below leaves the status as it was.
        const PagedList<InventoryItem, InventoryListQuery> &list = next.list;
        if (list.isFirstLoad() || list.isRefreshing()) {
            // A new load starts without the outcomes of the ones before.
            next.status = InventoryLoadStatus::loading;
            next.errorMessage = std::nullopt;
            next.submitError = std::nullopt;
            next.submitSuccess = std::nullopt;
        }
        else if (list.isLoadingMore())
            next.status = InventoryLoadStatus::loadingMore;
        else if (list.phase == PagedPhase::loaded)
            next.status = InventoryLoadStatus::success;
        else if (list.isFailed()) {
            next.status = InventoryLoadStatus::failure;
            next.errorMessage = list.error;
        }
    }
};

auto InventoryCubit::pageFetcher() const
{
    // Captures the repository, not the cubit, so the fetcher keeps the repository alive by itself.
    // The return type is deduced, so this definition must stay above the methods that call it.
    return [repository = m_repository](const InventoryListQuery &query, int page, int size) {
        return repository->listInventory(page, size, query.warehouseId, query.productIds);
    };
}

Job<> InventoryCubit::loadInventory(bool refresh, std::optional<QString> warehouseId)
{
    InventoryListQuery query{std::move(warehouseId), std::nullopt};
    const PagedList<InventoryItem, InventoryListQuery> &now = state().list;
    // Without `refresh` the rows shown stay until the first page of the query answers.
    if (refresh || now.phase == PagedPhase::idle || now.isFirstLoad())
        co_await m_pages.first(this, std::move(query), ListAccess{this}, pageFetcher());
    else
        co_await m_pages.refresh(this, ListAccess{this}, pageFetcher(), std::move(query));
}

Job<> InventoryCubit::loadInventoryByProductIds(QStringList productIds)
{
    // Copied, not moved, because `productIds` is still tested on the next line.
    InventoryListQuery query{std::nullopt, productIds};
    if (productIds.isEmpty()) {
        m_pages.drop(); // a load still running must not overwrite the empty result
        InventoryState start = state();
        start.errorMessage = std::nullopt;
        start.submitError = std::nullopt;
        start.submitSuccess = std::nullopt;
        // A fresh list drops the rows held before. Page 1 in the loaded phase makes it a finished,
        // empty result, so a later loadInventory() refreshes it instead of treating it as idle.
        start.list = PagedList<InventoryItem, InventoryListQuery>{};
        start.list.query = std::move(query);
        start.list.page = 1;
        start.list.phase = PagedPhase::loaded;
        start.status = InventoryLoadStatus::success;
        emit(std::move(start));
        co_return;
    }
    co_await m_pages.first(this, std::move(query), ListAccess{this}, pageFetcher());
}

Job<> InventoryCubit::loadMore()
{
    co_await m_pages.more(this, ListAccess{this}, pageFetcher());
}

Job<> InventoryCubit::submitTransfer(StockTransfer transfer)
{
    const auto repository = m_repository;
    // The request moves its captured transfer out when it runs, so it can be called only once.
    co_await submitWrite([repository, transfer = std::move(transfer)]() mutable {
        return repository->createStockTransfer(std::move(transfer));
    }, "transfer", QStringLiteral("Transfer submitted."));
}

Job<> InventoryCubit::submitAdjustment(StockAdjustment adjustment)
{
    const auto repository = m_repository;
    co_await submitWrite([repository, adjustment = std::move(adjustment)]() mutable {
        return repository->submitStockAdjustment(std::move(adjustment));
    }, "adjustment", QStringLiteral("Adjustment submitted."));
}

Job<> InventoryCubit::submitWrite(std::function<QCoro::Task<void>()> request, const char *kind, QString success)
{
    if (isClosed())
        co_return;
    // Only the flag is set. The outcome of an earlier write stays, so a caller that must tell the
    // two apart clears it first, as StockAdjustmentPage does.
    InventoryState start = state();
    start.isSubmitting = true;
    emit(std::move(start));
    try {
        co_await request();
    } catch (const std::exception &e) {
        inventoryLogFailure(kind, e);
        // Read again after the wait: a load may have changed the rows meanwhile, and a copy taken
        // before the request would undo that.
        InventoryState next = state();
        next.isSubmitting = false;
        next.submitError = errorMessage(e);
        emit(std::move(next));
        co_return;
    }
    InventoryState next = state();
    next.isSubmitting = false;
    next.submitError = std::nullopt;
    next.submitSuccess = std::move(success);
    emit(std::move(next));
}

// Stock moved (or a product or warehouse changed) anywhere: the pages shown are read again
// quietly under the same query, so a list found by a search stays that search.
Job<> InventoryCubit::takeChanges(QList<RecordChange> changes)
{
    const InventoryListQuery &query = state().list.query;
    // A product or warehouse change always counts, and so does a stock change when no warehouse is
    // set. With warehouse A queried, a stock change that touches only B reads nothing.
    const bool shown = std::any_of(changes.cbegin(), changes.cend(), [&query](const RecordChange &change) {
        if (change.kind != RecordKind::stock || !query.warehouseId)
            return true;
        return change.touches(*query.warehouseId);
    });
    if (shown)
        co_await m_pages.reread(this, ListAccess{this}, pageFetcher());
}

} // namespace zv
