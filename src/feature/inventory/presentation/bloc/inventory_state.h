#pragma once

#include "feature/inventory/domain/entities/inventory_item.h"
#include "shared/bloc/paged_list.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace zv {

enum class InventoryLoadStatus { initial, loading, loadingMore, success, failure };

enum class InventoryViewMode { list };

// Rows of draft products are not shown; the rest keep their order.
QList<InventoryItem> visibleInventoryItems(const QList<InventoryItem> &items);

// What the stock list is asked for: one warehouse's rows (every warehouse when none), or the
// rows of these products in every warehouse.
struct InventoryListQuery {
    std::optional<QString> warehouseId;
    std::optional<QStringList> productIds;

    bool operator==(const InventoryListQuery &) const = default;
};

// One copy per change: the holder copies the current state and sets what changed; assigning
// std::nullopt to an optional field clears it. The rows and their paging live in the shared
// paged list, as the service sent them (draft products included, so that they count towards
// a full page).
struct InventoryState {
    InventoryLoadStatus status = InventoryLoadStatus::initial;
    PagedList<InventoryItem, InventoryListQuery> list;
    int limit = 20;
    std::optional<QString> productId;
    std::optional<QString> storeId;
    std::optional<QString> searchQuery;
    QString stockFilter = QStringLiteral("all");
    InventoryViewMode viewMode = InventoryViewMode::list;
    std::optional<QString> errorMessage;
    bool isSubmitting = false;
    std::optional<QString> submitError;
    std::optional<QString> submitSuccess;

    // The rows shown.
    QList<InventoryItem> items() const { return visibleInventoryItems(list.rows); }
    bool hasReachedMax() const { return list.page > 0 && !list.hasMore; }
    int currentPage() const { return std::max(1, list.page); }
    const std::optional<QString> &warehouseId() const { return list.query.warehouseId; }
    const std::optional<QStringList> &productIds() const { return list.query.productIds; }

    bool operator==(const InventoryState &) const = default;
};

} // namespace zv
