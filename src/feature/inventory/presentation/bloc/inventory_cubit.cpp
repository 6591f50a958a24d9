#include "feature/inventory/presentation/bloc/inventory_cubit.h"

#include "core/errors/error_message.h"
#include "feature/inventory/domain/repositories/inventory_repository.h"

#include <QDebug>

#include <exception>

namespace zv {

namespace {
void inventoryLogFailure(const char *operation, const std::exception &e)
{
    qInfo().noquote() << QStringLiteral("[InventoryCubit]") << operation << "failed:" << QString::fromUtf8(e.what());
}
} // namespace

QList<InventoryItem> visibleInventoryItems(const QList<InventoryItem> &items)
{
    QList<InventoryItem> shown;
    shown.reserve(items.size());
    for (const InventoryItem &item : items)
        if (!item.isDraftProduct())
            shown.append(item);
    return shown;
}

InventoryCubit::InventoryCubit(std::shared_ptr<InventoryRepository> repository, QObject *parent)
    : Cubit(InventoryState{}, parent), m_repository(std::move(repository))
{
}

InventoryCubit::~InventoryCubit() = default;

Job<> InventoryCubit::loadInventory(bool refresh, std::optional<QString> warehouseId)
{
    InventoryState start = state();
    start.status = InventoryLoadStatus::loading;
    if (refresh)
        start.items.clear();
    start.currentPage = 1;
    start.warehouseId = warehouseId;
    start.productIds = std::nullopt;
    start.errorMessage = std::nullopt;
    start.submitError = std::nullopt;
    start.submitSuccess = std::nullopt;
    co_await runFirstPage(std::move(start), warehouseId, std::nullopt);
}

Job<> InventoryCubit::loadInventoryByProductIds(QStringList productIds)
{
    InventoryState start = state();
    start.currentPage = 1;
    start.productIds = productIds;
    start.warehouseId = std::nullopt;
    start.errorMessage = std::nullopt;
    start.submitError = std::nullopt;
    start.submitSuccess = std::nullopt;
    start.items.clear();
    if (productIds.isEmpty()) {
        m_loads.drop(); // a load still running must not overwrite the empty result
        start.status = InventoryLoadStatus::success;
        start.hasReachedMax = true;
        emit(std::move(start));
        co_return;
    }
    start.status = InventoryLoadStatus::loading;
    co_await runFirstPage(std::move(start), std::nullopt, productIds);
}

Job<> InventoryCubit::runFirstPage(InventoryState start, std::optional<QString> warehouseId,
                                   std::optional<QStringList> productIds)
{
    emit(std::move(start));
    const auto repository = m_repository;
    try {
        const QList<InventoryItem> rows = co_await m_loads.start(
            repository->listInventory(1, InventoryRepository::pageSize, warehouseId, productIds));
        InventoryState next = state();
        next.status = InventoryLoadStatus::success;
        next.items = visibleInventoryItems(rows);
        next.hasReachedMax = rows.size() < InventoryRepository::pageSize;
        next.currentPage = 1;
        emit(std::move(next));
    } catch (const std::exception &e) {
        inventoryLogFailure("load", e);
        InventoryState next = state();
        next.status = InventoryLoadStatus::failure;
        next.errorMessage = errorMessage(e);
        emit(std::move(next));
    }
}

Job<> InventoryCubit::loadMore()
{
    const InventoryState &current = state();
    if (current.hasReachedMax || current.status == InventoryLoadStatus::loading ||
        current.status == InventoryLoadStatus::loadingMore || isClosed())
        co_return;
    const int page = current.currentPage + 1;
    const auto warehouseId = current.warehouseId;
    const auto productIds = current.productIds;
    InventoryState start = current;
    start.status = InventoryLoadStatus::loadingMore;
    emit(std::move(start));
    const auto repository = m_repository;
    try {
        // A first-page load begun meanwhile drops this page.
        const QList<InventoryItem> rows = co_await m_loads.join(
            repository->listInventory(page, InventoryRepository::pageSize, warehouseId, productIds));
        InventoryState next = state();
        next.items.append(visibleInventoryItems(rows));
        next.hasReachedMax = rows.size() < InventoryRepository::pageSize;
        next.currentPage = page;
        next.status = InventoryLoadStatus::success;
        emit(std::move(next));
    } catch (const std::exception &e) {
        inventoryLogFailure("load more", e);
        InventoryState next = state();
        next.status = InventoryLoadStatus::failure;
        next.errorMessage = errorMessage(e);
        emit(std::move(next));
    }
}

Job<> InventoryCubit::submitTransfer(StockTransfer transfer)
{
    const auto repository = m_repository;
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
    InventoryState start = state();
    start.isSubmitting = true;
    emit(std::move(start));
    try {
        co_await request();
    } catch (const std::exception &e) {
        inventoryLogFailure(kind, e);
        InventoryState next = state();
        next.isSubmitting = false;
        next.submitError = errorMessage(e);
        emit(std::move(next));
        co_return;
    }
    InventoryState next = state();
    next.isSubmitting = false;
    next.submitSuccess = std::move(success);
    emit(std::move(next));
    co_await loadInventory(true, std::nullopt);
}

} // namespace zv
