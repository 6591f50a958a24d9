/*
 * An asynchronous interface between the stock screens and the service: two calls read pages of
 * rows or movements, four send writes. Each returns a QCoro task, so a failure surfaces where the
 * task is awaited.
 */
#pragma once

#include "feature/inventory/domain/entities/inventory.h"
#include "feature/inventory/domain/entities/inventory_item.h"
#include "feature/inventory/domain/entities/inventory_transaction.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace zv {

// The history cubit reads `totalPages` and `total` out of `meta` for its paging.
struct InventoryTransactionPage {
    QList<InventoryTransaction> items;
    PaginationMeta meta;

    bool operator==(const InventoryTransactionPage &) const = default;
};

// Stock levels and movements on the service. Keeps no state and catches nothing.
class InventoryRepository {
public:
    // InventoryCubit builds its page loader with this size.
    static constexpr int pageSize = 20;

    virtual ~InventoryRepository() = default;
    virtual QCoro::Task<QList<InventoryItem>> listInventory(int page, int limit, std::optional<QString> warehouseId,
                                                            std::optional<QStringList> productIds) = 0;
    virtual QCoro::Task<InventoryTransactionPage> listTransactions(TransactionListQuery query) = 0;
    // StockInCubit shows the item answered here; StockOutCubit drops the one from stockOut.
    virtual QCoro::Task<InventoryItem> stockIn(StockInRequest request) = 0;
    virtual QCoro::Task<InventoryItem> stockOut(StockOutRequest request) = 0;
    virtual QCoro::Task<void> submitStockAdjustment(StockAdjustment adjustment) = 0;
    virtual QCoro::Task<void> createStockTransfer(StockTransfer transfer) = 0;
};

} // namespace zv
