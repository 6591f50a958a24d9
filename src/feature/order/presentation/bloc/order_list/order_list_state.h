#pragma once

#include "feature/order/domain/entities/order_entities.h"

#include <QList>
#include <QString>

#include <optional>

namespace zv {

enum class OrderListStatus { initial, loading, loadingMore, success, failure };

struct OrderListState {
    OrderListStatus status = OrderListStatus::initial;
    QList<SaleOrderEntity> orders;
    int page = 1;
    int totalPages = 1;
    bool hasMore = false;
    // Set by a failed load, cleared when a new first page is asked for.
    std::optional<QString> errorMessage;
    // The tab's status filter in wire form; none on the "all" tab.
    std::optional<QString> selectedStatus;
    std::optional<QString> searchQuery;
    std::optional<QString> selectedProvince;

    bool operator==(const OrderListState &) const = default;
};

} // namespace zv
