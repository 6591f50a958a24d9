#pragma once

#include "feature/pos/domain/entities/pos_entities.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

enum class SaleHistoryStatus { initial, loading, loaded, error, actioning };

struct SaleHistoryState {
    SaleHistoryStatus status = SaleHistoryStatus::initial;
    QList<PosSaleEntity> sales{};
    std::optional<QString> errorMessage{};
    std::optional<QString> actionError{};
    std::optional<QString> printingId{};
    std::optional<QDate> selectedDate{};
    int page = 1;
    bool hasMore = false;
    bool isLoadingMore = false;

    bool operator==(const SaleHistoryState &) const = default;

    SaleHistoryState withStatus(SaleHistoryStatus next) const
    {
        SaleHistoryState out = *this;
        out.status = next;
        return out;
    }
    SaleHistoryState withSales(QList<PosSaleEntity> next) const
    {
        SaleHistoryState out = *this;
        out.sales = std::move(next);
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
