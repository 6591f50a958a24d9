/*
 * Holds the paged flash sales and runs the writes on them. Every list request goes through
 * m_pages, which reads and replaces m_list by way of ListAccess, and each replacement also emits
 * the matching state. Every write goes through write(), which emits the outcome and then reloads
 * the list. An outcome or an error takes the place of the state shown, not of m_list, so the rows
 * stay held meanwhile. Flash sales changed elsewhere come in through m_changes and lead to a
 * reread.
 */
#include "feature/promotion/presentation/bloc/flash_sale/flash_sale_cubit.h"

#include "core/errors/error_message.h"
#include "feature/promotion/presentation/bloc/promotion_list.h"
#include "shared/bloc/change_follower.h"

#include <exception>
#include <optional>

namespace zv {

// Starts at Initial and asks for nothing; the first request comes with loadFlashSales(). The
// handler hands its Job back to the follower instead of dropping it.
FlashSaleCubit::FlashSaleCubit(std::shared_ptr<PromotionRepository> repository, QObject *parent)
    : Cubit(flash_sale_state::Initial{}, parent), m_repository(std::move(repository)),
      m_changes(new ChangeFollower(this, {RecordKind::flashSale},
                                   [this](QList<RecordChange> changes) { return takeChanges(std::move(changes)); })){
}

bool FlashSaleCubit::followingChange() const
{
    return m_changes->isBusy();
}

// What the loader sees of this holder. It keeps a plain pointer, so it must not outlive the cubit.
struct FlashSaleCubit::ListAccess {
    FlashSaleCubit *cubit;
    const FlashSaleList &read() const { return cubit->m_list; }
    void write(FlashSaleList list) const
    {
        // The new list is stored in m_list before a state goes out, so a listener that reads
        // sales() or page() while handling the state finds the new values.
        showPromotionList<flash_sale_state::Loading, flash_sale_state::Loaded, flash_sale_state::Error>(
            cubit->m_list, std::move(list), [this](FlashSaleState state) { cubit->emit(std::move(state)); });
    }
};

Job<bool> FlashSaleCubit::loadFlashSales(bool /*refresh*/)
{
    // The shared pointer is copied into the lambda, so the repository lives as long as the request
    // does. The query is ignored, having no fields.
    const auto pages = [repository = m_repository](FlashSaleListQuery, int page, int size) {
        return repository->getFlashSales(page, size);
    };
    // A list not yet asked for, or still waiting for its first answer, starts from nothing. Any
    // other one is refreshed and keeps its rows; a failed list without rows goes this way too and
    // shows Loading again.
    if (m_list.phase == PagedPhase::idle || m_list.isFirstLoad())
        co_await m_pages.first(this, FlashSaleListQuery{}, ListAccess{this}, pages);
    else
        co_await m_pages.refresh(this, ListAccess{this}, pages);
    // Read from the list as it stands after the wait, not from this one request's answer.
    co_return !m_list.isFailed();
}

Job<bool> FlashSaleCubit::loadMoreFlashSales()
{
    const auto pages = [repository = m_repository](FlashSaleListQuery, int page, int size) {
        return repository->getFlashSales(page, size);
    };
    // Neither hasMore nor a request under way is checked here; that is left to m_pages.
    co_await m_pages.more(this, ListAccess{this}, pages);
    co_return !m_list.isFailed();
}

Job<bool> FlashSaleCubit::refreshFlashSales()
{
    co_return co_await loadFlashSales(true);
}

// Emits Submitting, then the outcome, then whatever the reload brings. A failed call ends at Error
// without a reload, and the held rows stay as they were.
Job<> FlashSaleCubit::write(std::function<QCoro::Task<FlashSaleState>()> call)
{
    emit(flash_sale_state::Submitting{});
    // Empty means that the call threw. A plain FlashSaleState could not say so, since its default
    // value is Initial, a real state.
    std::optional<FlashSaleState> outcome;
    QString failure;
    try {
        // This holder reads its own writes back; the notice tells the other pages.
        const auto own = m_changes->ownWrite();
        outcome = co_await call();
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    }
    if (!outcome) {
        emit(flash_sale_state::Error{failure});
        co_return;
    }
    // The outcome is a passing state: the reload below replaces it with Loaded, or with Error when
    // the reload fails. Listeners have to act on it as it arrives.
    emit(std::move(*outcome));
    co_await refreshFlashSales();
}

Job<> FlashSaleCubit::createFlashSale(json::OrderedObject body)
{
    const auto repository = m_repository;
    // A coroutine lambda reads its captures from the closure, not from its own frame, so the
    // closure must live until the call ends. write() keeps a copy in its frame and this function
    // waits for it; the same holds for the other operations below.
    auto call = [repository, body]() -> QCoro::Task<FlashSaleState> {
        co_await repository->createFlashSale(body);
        co_return flash_sale_state::Success{};
    };
    co_await write(call);
}

Job<> FlashSaleCubit::updateFlashSale(QString id, json::OrderedObject body)
{
    const auto repository = m_repository;
    auto call = [repository, id, body]() -> QCoro::Task<FlashSaleState> {
        co_await repository->updateFlashSale(id, body);
        co_return flash_sale_state::Success{};
    };
    co_await write(call);
}

Job<> FlashSaleCubit::stopFlashSale(QString id)
{
    const auto repository = m_repository;
    auto call = [repository, id]() -> QCoro::Task<FlashSaleState> {
        // Carries the sale as the service answered it, so a listener need not wait for the reload.
        co_return flash_sale_state::Stopped{co_await repository->stopFlashSale(id)};
    };
    co_await write(call);
}

Job<> FlashSaleCubit::deleteFlashSale(QString id)
{
    const auto repository = m_repository;
    auto call = [repository, id]() -> QCoro::Task<FlashSaleState> {
        co_await repository->deleteFlashSale(id);
        co_return flash_sale_state::Deleted{};
    };
    co_await write(call);
}

Job<> FlashSaleCubit::boostFlashSale(QString id, int days, int priority)
{
    const auto repository = m_repository;
    auto call = [repository, id, days, priority]() -> QCoro::Task<FlashSaleState> {
        co_return flash_sale_state::Boosted{co_await repository->boostFlashSale(id, days, priority)};
    };
    co_await write(call);
}

QList<std::pair<QString, QList<FlashSale>>> FlashSaleCubit::getSalesByStatus(const QList<FlashSale> &sales)
{
    // The three positions are used as indices below, so their order must match the switch. Sales
    // keep their incoming order within a group: ended, active, cancelled gives no Scheduled, one
    // Active and two Ended.
    QList<std::pair<QString, QList<FlashSale>>> groups{
        {QStringLiteral("Scheduled"), {}}, {QStringLiteral("Active"), {}}, {QStringLiteral("Ended"), {}}};
    for (const FlashSale &sale : sales) {
        switch (sale.status) {
        case FlashSaleStatus::scheduled:
            groups[0].second.append(sale);
            break;
        case FlashSaleStatus::active:
            groups[1].second.append(sale);
            break;
        case FlashSaleStatus::ended:
        case FlashSaleStatus::cancelled:
            groups[2].second.append(sale);
            break;
        }
    }
    return groups;
}

// Changed elsewhere (a wizard with a holder of its own, say): the pages shown are read again
// quietly.
Job<> FlashSaleCubit::takeChanges(QList<RecordChange> changes)
{
    (void)changes;
    const auto pages = [repository = m_repository](FlashSaleListQuery, int page, int size) {
        return repository->getFlashSales(page, size);
    };
    // Which sales changed makes no difference: any notice rereads the list.
    co_await m_pages.reread(this, ListAccess{this}, pages);
}

} // namespace zv
