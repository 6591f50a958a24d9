/*
 * Describes the sales list of one day and the receipt and refund work on it as one comparable
 * value. The rows, page, phase and queried day live in list, and the accessors read from there.
 * Each with function copies the state, changes one field and returns the copy, so calls can be
 * chained and end in a single emit.
 */
#pragma once

#include "feature/pos/domain/entities/pos_entities.h"
#include "shared/bloc/paged_list.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

// A running refund shows as actioning; a receipt fetch leaves the status alone and shows in
// printingId.
enum class SaleHistoryStatus { initial, loading, loaded, error, actioning };

// The sales list is asked by the store's day.
struct SaleHistoryQuery {
    QDate day;
    bool operator==(const SaleHistoryQuery &) const = default;
};
using SaleHistoryList = PagedList<PosSaleEntity, SaleHistoryQuery>;

struct SaleHistoryState {
    SaleHistoryStatus status = SaleHistoryStatus::initial;
    SaleHistoryList list{};
    std::optional<QString> errorMessage{};
    std::optional<QString> actionError{};
    std::optional<QString> printingId{};

    const QList<PosSaleEntity> &sales() const { return list.rows; }
    // The day asked last; none before the first load.
    std::optional<QDate> selectedDate() const
    {
        // While the phase is idle no day has been asked, and the empty date in the query must not
        // pass for a chosen one.
        return list.phase == PagedPhase::idle ? std::nullopt : std::optional<QDate>(list.query.day);
    }
    int page() const { return list.page; }
    bool hasMore() const { return list.hasMore; }
    bool isLoadingMore() const { return list.isLoadingMore(); }

    bool operator==(const SaleHistoryState &) const = default;

    SaleHistoryState withStatus(SaleHistoryStatus next) const
    {
        SaleHistoryState out = *this;
        out.status = next;
        return out;
    }
    // Swaps the rows only. Page, hasMore and query stay, so paging goes on from the same page
    // number.
    SaleHistoryState withSales(QList<PosSaleEntity> next) const
    {
        SaleHistoryState out = *this;
        out.list.rows = std::move(next);
        return out;
    }
    SaleHistoryState withError(std::optional<QString> next) const
    {
        SaleHistoryState out = *this;
        out.errorMessage = std::move(next);
        return out;
    }
    SaleHistoryState withActionError(std::optional<QString> next) const
    {
        SaleHistoryState out = *this;
        out.actionError = std::move(next);
        return out;
    }
    SaleHistoryState withPrintingId(std::optional<QString> next) const
    {
        SaleHistoryState out = *this;
        out.printingId = std::move(next);
        return out;
    }
};

} // namespace zv
