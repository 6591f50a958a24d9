#pragma once

#include "core/utils/job.h"
#include "feature/inventory/domain/entities/inventory.h"
#include "feature/inventory/presentation/bloc/inventory_state.h"
#include "shared/bloc/cubit.h"


#include <functional>
#include <memory>

namespace zv {

class InventoryRepository;

// The paged stock list of one screen, and the transfers and adjustments it submits. Nothing
// fails towards the caller. The newest first-page load wins: a load or search always starts,
// and an answer that a newer one overtook is dropped (so is a further page begun before it).
class InventoryCubit final : public Cubit<InventoryState> {
    Q_OBJECT
public:
    explicit InventoryCubit(std::shared_ptr<InventoryRepository> repository, QObject *parent = nullptr);
    ~InventoryCubit() override;

    Job<> loadInventory(bool refresh = false, std::optional<QString> warehouseId = std::nullopt);
    // Only from initial, success or failure, and while pages are left.
    Job<> loadMore();
    // The rows of these products in every warehouse; an empty list asks for nothing.
    Job<> loadInventoryByProductIds(QStringList productIds);
    Job<> submitTransfer(StockTransfer transfer);
    Job<> submitAdjustment(StockAdjustment adjustment);

private:
    // One write: marks the state submitting, records the outcome, then reloads the first page.
    Job<> submitWrite(std::function<QCoro::Task<void>()> request, const char *kind, QString success);
    Job<> runFirstPage(InventoryState start, std::optional<QString> warehouseId, std::optional<QStringList> productIds);

    std::shared_ptr<InventoryRepository> m_repository;
    Newest m_loads;
};

// Rows of draft products are not shown; the rest keep their order.
QList<InventoryItem> visibleInventoryItems(const QList<InventoryItem> &items);

} // namespace zv
