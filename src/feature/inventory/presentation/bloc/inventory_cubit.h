#pragma once

#include "core/utils/job.h"
#include "feature/inventory/domain/entities/inventory.h"
#include "feature/inventory/presentation/bloc/inventory_state.h"
#include "shared/bloc/cubit.h"
#include "shared/bloc/paged_loader.h"

#include <functional>
#include <memory>

namespace zv {

class ChangeFollower;
struct RecordChange;
class InventoryRepository;

// The paged stock list of one screen, and the transfers and adjustments it submits. Nothing
// fails towards the caller. The newest query wins: a load always starts, an answer that a newer
// one overtook is dropped, and so is a further page begun before it.
class InventoryCubit final : public Cubit<InventoryState> {
    Q_OBJECT
public:
    explicit InventoryCubit(std::shared_ptr<InventoryRepository> repository, QObject *parent = nullptr);
    ~InventoryCubit() override;

    Job<> loadInventory(bool refresh = false, std::optional<QString> warehouseId = std::nullopt);
    // Only after a first page, while pages are left and nothing else loads.
    Job<> loadMore();
    // The rows of these products in every warehouse; an empty list asks for nothing.
    Job<> loadInventoryByProductIds(QStringList productIds);
    Job<> submitTransfer(StockTransfer transfer);
    Job<> submitAdjustment(StockAdjustment adjustment);
    // Whether a change made elsewhere is still being taken (tests wait on it).
    bool followingChange() const;

private:
    struct ListAccess;
    auto pageFetcher() const;
    Job<> takeChanges(QList<RecordChange> changes);
    // One write: marks the state submitting and records the outcome; the rows follow through
    // the change notice, under the same query.
    Job<> submitWrite(std::function<QCoro::Task<void>()> request, const char *kind, QString success);

    std::shared_ptr<InventoryRepository> m_repository;
    PagedLoader<InventoryItem, InventoryListQuery> m_pages;
    ChangeFollower *m_changes;
};

} // namespace zv
