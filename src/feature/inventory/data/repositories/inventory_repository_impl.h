/*
 * Declares the inventory repository that works through an API client, which is the only state it
 * holds.
 */
#pragma once

#include "feature/inventory/domain/repositories/inventory_repository.h"

#include <memory>

namespace zv {

// Declared only, which is enough for a shared_ptr member and keeps the client's header away from
// includers.
class ApiClient;

class InventoryRepositoryImpl final : public InventoryRepository {
public:
    // The pointer must not be null, as the methods use it unchecked. Sharing it keeps the client
    // alive as long as the repository.
    explicit InventoryRepositoryImpl(std::shared_ptr<ApiClient> client);

    QCoro::Task<QList<InventoryItem>> listInventory(int page, int limit, std::optional<QString> warehouseId,
                                                    std::optional<QStringList> productIds) override;
    QCoro::Task<InventoryTransactionPage> listTransactions(TransactionListQuery query) override;
    QCoro::Task<InventoryItem> stockIn(StockInRequest request) override;
    QCoro::Task<InventoryItem> stockOut(StockOutRequest request) override;
    QCoro::Task<void> submitStockAdjustment(StockAdjustment adjustment) override;
    // A blank location fails with std::invalid_argument before anything is sent.
    QCoro::Task<void> createStockTransfer(StockTransfer transfer) override;

private:
    std::shared_ptr<ApiClient> m_client;
};

} // namespace zv
