#pragma once

#include "feature/inventory/domain/entities/inventory.h"
#include "feature/inventory/domain/entities/inventory_transaction.h"
#include "shared/bloc/paged_list.h"

#include <QList>
#include <QString>

namespace zv {

// The movement history: the pages loaded so far under one query (kept with page 1; the page
// asked last is the list's page) and what is on its way.
struct TransactionHistoryState {
    PagedList<InventoryTransaction, TransactionListQuery> list;

    bool isInitial() const { return list.phase == PagedPhase::idle; }
    bool isLoading() const { return list.isFirstLoad(); }
    bool isLoadingMore() const { return list.isLoadingMore(); }
    bool isLoaded() const { return list.phase == PagedPhase::loaded; }
    // Only a first page fails the list; a failed further page leaves it loaded.
    bool isFailure() const { return list.isFailed(); }
    QString message() const { return list.error.value_or(QString()); }
    const QList<InventoryTransaction> &items() const { return list.rows; }
    // The number of movements the server reports.
    int total() const { return list.total.value_or(int(list.rows.size())); }
    // The query of the page asked last.
    TransactionListQuery query() const { return list.query.copyWith(list.page > 0 ? list.page : 1); }

    bool operator==(const TransactionHistoryState &) const = default;
};

} // namespace zv
