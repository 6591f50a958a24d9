#pragma once

#include "feature/order/domain/entities/order_entities.h"
#include "shared/bloc/paged_list.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <optional>

namespace zv {

enum class OrderListStatus { initial, loading, loadingMore, success, failure };

// What one tab asks for: its status filter in wire form (none on the "all" tab), the trimmed
// search text and the province, each none when unset.
struct OrderListFilters {
    std::optional<QString> status;
    std::optional<QString> search;
    std::optional<QString> province;

    bool operator==(const OrderListFilters &) const = default;
};

// One tab's orders as the shared paged list holds them; the rest is read from it.
struct OrderListState {
    PagedList<SaleOrderEntity, OrderListFilters> list;

    OrderListStatus status() const
    {
        switch (list.phase) {
        case PagedPhase::idle:
            return OrderListStatus::initial;
        case PagedPhase::firstLoad:
        case PagedPhase::refreshing:
            return OrderListStatus::loading;
        case PagedPhase::loadingMore:
            return OrderListStatus::loadingMore;
        case PagedPhase::loaded:
            return OrderListStatus::success;
        case PagedPhase::failed:
            break;
        }
        return OrderListStatus::failure;
    }
    const QList<SaleOrderEntity> &orders() const { return list.rows; }
    // The last page loaded; 1 until the first page lands.
    int page() const { return std::max(1, list.page); }
    int totalPages() const { return list.hasMore ? page() + 1 : page(); }
    bool hasMore() const { return list.hasMore; }
    // The text of the last failure, read while the status is failure.
    const std::optional<QString> &errorMessage() const { return list.error; }
    const std::optional<QString> &selectedStatus() const { return list.query.status; }
    const std::optional<QString> &searchQuery() const { return list.query.search; }
    const std::optional<QString> &selectedProvince() const { return list.query.province; }

    bool operator==(const OrderListState &) const = default;
};

} // namespace zv
