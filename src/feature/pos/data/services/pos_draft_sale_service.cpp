/*
 * Keeps parked carts as JSON texts in a string box, one per draft id, and reads them back filtered
 * and sorted. Saving and deleting go straight to the box, and loading parses every text anew, so
 * no draft is cached here. The only other state is the set of ids handed out, which newDraftId
 * needs because an id enters the box only once its draft is saved.
 */
#include "feature/pos/data/services/pos_draft_sale_service.h"

#include "core/storage/box_store.h"
#include "core/utils/money.h"

#include <algorithm>

namespace zv {

PosDraftSaleService::PosDraftSaleService(std::shared_ptr<StringBox> box, Clock clock)
    : m_box(std::move(box)), m_clock(std::move(clock))
{
}

QCoro::Task<> PosDraftSaleService::saveDraft(PosDraftSaleModel draft)
{
    m_box->put(draft.id, draft.toJsonString());
    co_return;
}

QList<PosDraftSaleModel> PosDraftSaleService::loadDrafts(const std::optional<QString> &cashierId,
                                                         const std::optional<QString> &terminalId,
                                                         const std::optional<QString> &searchQuery) const
{
    QList<PosDraftSaleModel> out;
    const QString query = searchQuery.value_or(QString()).toLower();
    for (const QString &text : m_box->values()) {
        PosDraftSaleModel draft;
        try {
            draft = PosDraftSaleModel::fromJsonString(text);
        } catch (const std::exception &) {
            continue;
        }
        if (cashierId && !cashierId->isEmpty() && draft.cashierId != *cashierId)
            continue;
        if (terminalId && !terminalId->isEmpty() && draft.terminalId != *terminalId)
            continue;
        if (!query.isEmpty()) {
            const bool byCustomer = draft.customer && draft.customer->name.toLower().contains(query);
            const bool byNotes = draft.notes && draft.notes->toLower().contains(query);
            // The total is matched as a piece of its decimal text, so part of an amount is enough.
            const bool byTotal = money::decimalText(draft.totalCents).contains(query);
            if (!byCustomer && !byNotes && !byTotal)
                continue;
        }
        out.append(std::move(draft));
    }
    // A stable sort leaves drafts with the same updatedAt in the order the box gave them.
    std::stable_sort(out.begin(), out.end(), [](const PosDraftSaleModel &a, const PosDraftSaleModel &b) {
        return a.updatedAt > b.updatedAt;
    });
    return out;
}

QCoro::Task<> PosDraftSaleService::deleteDraft(QString draftId)
{
    m_box->remove(draftId);
    co_return;
}

QString PosDraftSaleService::newDraftId()
{
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    const QString base = QStringLiteral("draft_") + QString::number(now.toMSecsSinceEpoch());
    QString id = base;
    // Two calls in the millisecond 1700000000000 give draft_1700000000000 and then
    // draft_1700000000000_1.
    for (int n = 1; m_issued.contains(id) || m_box->contains(id); ++n)
        id = base + QLatin1Char('_') + QString::number(n);
    m_issued.insert(id);
    return id;
}

} // namespace zv
