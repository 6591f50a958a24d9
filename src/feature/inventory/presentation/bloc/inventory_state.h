#pragma once

#include "feature/inventory/domain/entities/inventory_item.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

enum class InventoryLoadStatus { initial, loading, loadingMore, success, failure };

enum class InventoryViewMode { list };

// One copy per change: the holder copies the current state and sets what changed; assigning
// std::nullopt to an optional field clears it.
struct InventoryState {
    InventoryLoadStatus status = InventoryLoadStatus::initial;
    QList<InventoryItem> items;
    bool hasReachedMax = false;
    int currentPage = 1;
    int limit = 20;
    std::optional<QString> warehouseId;
    std::optional<QString> productId;
    std::optional<QStringList> productIds;
    std::optional<QString> storeId;
    std::optional<QString> searchQuery;
    QString stockFilter = QStringLiteral("all");
    InventoryViewMode viewMode = InventoryViewMode::list;
    std::optional<QString> errorMessage;
    bool isSubmitting = false;
    std::optional<QString> submitError;
    std::optional<QString> submitSuccess;

    bool operator==(const InventoryState &) const = default;
};

} // namespace zv
