/*
 * Describes the parked carts as last listed, the filters behind that list and the progress of the
 * current operation. The with methods return changed copies; the remaining fields are set directly
 * on such a copy before it is emitted.
 */
#pragma once

#include "feature/pos/data/models/pos_draft_sale_model.h"

#include <QList>
#include <QString>

#include <optional>

namespace zv {

enum class DraftSaleStatus { initial, loading, loaded, saving, error };

struct DraftSaleState {
    DraftSaleStatus status = DraftSaleStatus::initial;
    QList<PosDraftSaleModel> drafts{};
    std::optional<QString> errorMessage{};
    // Later loads, searches and deletes do not clear this, so it can name a draft that is no
    // longer in the list.
    std::optional<QString> lastSavedDraftId{};
    std::optional<QString> cashierId{};
    std::optional<QString> terminalId{};
    QString searchQuery{};

    bool operator==(const DraftSaleState &) const = default;

    qsizetype count() const { return drafts.size(); }

    DraftSaleState withStatus(DraftSaleStatus next) const
    {
        DraftSaleState out = *this;
        out.status = next;
        return out;
    }
    DraftSaleState withDrafts(QList<PosDraftSaleModel> next) const
    {
        DraftSaleState out = *this;
        out.drafts = std::move(next);
        return out;
    }
    DraftSaleState withError(std::optional<QString> next) const
    {
        DraftSaleState out = *this;
        out.errorMessage = std::move(next);
        return out;
    }
};

} // namespace zv
