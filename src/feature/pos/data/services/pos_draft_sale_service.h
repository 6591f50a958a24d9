#pragma once

#include "feature/pos/data/models/pos_draft_sale_model.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class StringBox;

// The parked carts of this machine, one JSON text per draft in the box "pos_drafts".
class PosDraftSaleService {
public:
    using Clock = std::function<QDateTime()>;

    explicit PosDraftSaleService(std::shared_ptr<StringBox> box, Clock clock = {});
    virtual ~PosDraftSaleService() = default;

    // Replaces a stored draft of the same id. Box failures reach the caller.
    QCoro::Task<> saveDraft(PosDraftSaleModel draft);
    // The readable drafts of that cashier and terminal (each filter only when non-empty),
    // matching the query when one is given, newest updatedAt first. Unreadable texts are
    // left out and stay stored.
    QList<PosDraftSaleModel> loadDrafts(const std::optional<QString> &cashierId,
                                        const std::optional<QString> &terminalId,
                                        const std::optional<QString> &searchQuery = std::nullopt) const;
    // A missing id is no error.
    virtual QCoro::Task<> deleteDraft(QString draftId);

    // "draft_<ms>", or "draft_<ms>_<n>" when that id is stored or was handed out already.
    QString newDraftId();

private:
    std::shared_ptr<StringBox> m_box;
    Clock m_clock;
    QSet<QString> m_issued;
};

} // namespace zv
