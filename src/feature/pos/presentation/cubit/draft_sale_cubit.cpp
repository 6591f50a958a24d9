/*
 * Keeps the list of parked carts in step with the draft service. loadDrafts fetches the list and
 * remembers the cashier and terminal it was filtered by, and search asks again with those same
 * filters. Saving and deleting go to the service first and then adjust the list in memory without
 * fetching it again. Except in search, a failure is logged and put into the state, with the list
 * left as it was.
 */
#include "feature/pos/presentation/cubit/draft_sale_cubit.h"

#include "core/errors/error_message.h"
#include "feature/pos/data/services/pos_draft_sale_service.h"
#include "feature/pos/presentation/cubit/cart_draft.h"
#include "feature/pos/presentation/cubit/cart_state.h"

#include <QDebug>

namespace zv {

namespace {

void draftSaleCubitLogError(const char *operation, const std::exception &e)
{
    qWarning().noquote() << QStringLiteral("[DraftSaleCubit] ") + QLatin1String(operation)
            + QStringLiteral(" error: ") + QString::fromUtf8(e.what());
}

// Copies the list in its order minus the given id; an id that is not in it gives back an equal
// list.
QList<PosDraftSaleModel> without(const QList<PosDraftSaleModel> &drafts, const QString &id)
{
    QList<PosDraftSaleModel> out;
    for (const PosDraftSaleModel &draft : drafts) {
        if (draft.id != id)
            out.append(draft);
    }
    return out;
}

} // namespace

DraftSaleCubit::DraftSaleCubit(std::shared_ptr<PosDraftSaleService> service, Clock clock, QObject *parent)
    : Cubit(DraftSaleState{}, parent), m_service(std::move(service)), m_clock(std::move(clock))
{
}

Job<> DraftSaleCubit::loadDrafts(std::optional<QString> cashierId, std::optional<QString> terminalId)
{
    if (isClosed())
        co_return;
    emit(state().withStatus(DraftSaleStatus::loading).withError(std::nullopt));
    try {
        QList<PosDraftSaleModel> drafts = m_service->loadDrafts(cashierId, terminalId);
        DraftSaleState loaded = state().withStatus(DraftSaleStatus::loaded).withDrafts(std::move(drafts));
        // The filters are stored only when the load succeeds, so search repeats the last load that
        // worked.
        loaded.cashierId = cashierId;
        loaded.terminalId = terminalId;
        emit(loaded);
    } catch (const std::exception &e) {
        draftSaleCubitLogError("loadDrafts", e);
        emit(state().withStatus(DraftSaleStatus::error).withError(errorMessage(e)));
    }
}

void DraftSaleCubit::search(const QString &text)
{
    if (isClosed())
        return;
    // Text of blanks only becomes std::nullopt, which asks for the list without a text filter. The
    // untrimmed text goes into searchQuery, so the state holds what was typed.
    const QString q = text.trimmed();
    QList<PosDraftSaleModel> drafts = m_service->loadDrafts(state().cashierId, state().terminalId,
                                                            q.isEmpty() ? std::nullopt : std::optional(q));
    DraftSaleState loaded = state().withStatus(DraftSaleStatus::loaded).withDrafts(std::move(drafts));
    loaded.searchQuery = text;
    emit(loaded);
}

Job<QString> DraftSaleCubit::saveDraft(CartState cart, QString cashierId, QString cashierName, QString shiftId,
                                       QString terminalId)
{
    if (isClosed())
        co_return QString();
    emit(state().withStatus(DraftSaleStatus::saving).withError(std::nullopt));
    try {
        // The clock is optional, and calling an empty std::function would throw, so the system
        // time stands in for it.
        const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
        // The service's id stays unique when two carts are parked within one millisecond.
        PosDraftSaleModel draft = draftFromCart(cart, m_service->newDraftId(), now);
        // draftFromCart is given only the cart, id and time, so who parked it and where is filled
        // in here, before the service gets the draft.
        draft.cashierId = cashierId;
        draft.cashierName = cashierName;
        draft.terminalId = terminalId;
        draft.shiftId = shiftId;
        co_await m_service->saveDraft(draft);
        // The list is read after the save has finished, so changes made during the wait are kept.
        // Dropping the id first keeps a draft from appearing twice: A, B with C saved becomes C,
        // A, B.
        QList<PosDraftSaleModel> drafts = without(state().drafts, draft.id);
        drafts.prepend(draft);
        DraftSaleState loaded = state().withStatus(DraftSaleStatus::loaded).withDrafts(std::move(drafts));
        loaded.lastSavedDraftId = draft.id;
        emit(loaded);
        co_return draft.id;
    } catch (const std::exception &e) {
        draftSaleCubitLogError("saveDraft", e);
        emit(state().withStatus(DraftSaleStatus::error).withError(errorMessage(e)));
    }
    co_return QString();
}

Job<bool> DraftSaleCubit::deleteDraft(QString draftId)
{
    if (isClosed())
        co_return false;
    try {
        co_await m_service->deleteDraft(draftId);
        // The entry leaves the list only after the service has deleted it; if that throws, it
        // stays visible and can be deleted again.
        emit(state().withStatus(DraftSaleStatus::loaded).withDrafts(without(state().drafts, draftId)));
        co_return true;
    } catch (const std::exception &e) {
        draftSaleCubitLogError("deleteDraft", e);
        emit(state().withStatus(DraftSaleStatus::error).withError(errorMessage(e)));
    }
    // Reached only after a caught failure, as success returns inside the try block.
    co_return false;
}

} // namespace zv
