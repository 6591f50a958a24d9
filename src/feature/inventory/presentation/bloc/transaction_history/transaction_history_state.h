#pragma once

#include "feature/inventory/domain/entities/inventory.h"
#include "feature/inventory/domain/entities/inventory_transaction.h"

#include <QList>
#include <QString>

#include <variant>

namespace zv {

struct TransactionHistoryInitial {
    bool operator==(const TransactionHistoryInitial &) const = default;
};

struct TransactionHistoryLoading {
    bool operator==(const TransactionHistoryLoading &) const = default;
};

// The movements loaded so far, the paging block of the last page and the query behind it.
struct TransactionHistoryLoaded {
    QList<InventoryTransaction> items;
    PaginationMeta meta;
    TransactionListQuery query;
    bool operator==(const TransactionHistoryLoaded &) const = default;
};

// The next page is on its way; the fields are those of the last loaded state.
struct TransactionHistoryLoadingMore {
    QList<InventoryTransaction> items;
    PaginationMeta meta;
    TransactionListQuery query;
    bool operator==(const TransactionHistoryLoadingMore &) const = default;
};

struct TransactionHistoryFailure {
    QString message;
    bool operator==(const TransactionHistoryFailure &) const = default;
};

using TransactionHistoryState = std::variant<TransactionHistoryInitial, TransactionHistoryLoading,
                                             TransactionHistoryLoaded, TransactionHistoryLoadingMore,
                                             TransactionHistoryFailure>;

} // namespace zv
