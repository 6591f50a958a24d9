/*
 * Loads one order and runs the actions on it, publishing each step as a complete new state.
 * loadOrder goes from loading to loaded or error. The actions share runAction, which sends the
 * write, reads the order back and falls back to the earlier order on failure. Changes reported
 * from elsewhere come in through takeChanges, which replaces the order without a loading phase.
 */
#include "feature/order/presentation/bloc/order_detail/order_detail_cubit.h"

#include "core/errors/error_message.h"
#include "feature/order/domain/repositories/order_repository.h"
#include "shared/bloc/change_follower.h"

#include <algorithm>
#include <exception>

namespace zv {

OrderDetailCubit::OrderDetailCubit(std::shared_ptr<OrderRepository> repository, QObject *parent)
    : Cubit<OrderDetailState>(OrderDetailState{}, parent), m_repository(std::move(repository))
{
    m_changes = new ChangeFollower(this, {RecordKind::order},
                                   [this](QList<RecordChange> changes) { return takeChanges(std::move(changes)); });
}

void OrderDetailCubit::emitState(OrderDetailState next)
{
    // Equality of states includes the serial, so two emissions with the same content still compare
    // as different.
    next.serial = ++m_serial;
    emit(std::move(next));
}

Job<> OrderDetailCubit::loadOrder(QString orderId)
{
    // Stored before the call is made, so retry has an id even when this load fails.
    m_lastId = orderId;
    OrderDetailState loading;
    loading.phase = OrderDetailPhase::loading;
    emitState(std::move(loading));
    // The local copy holds the repository for as long as this call runs, independent of the
    // member.
    const std::shared_ptr<OrderRepository> repository = m_repository;
    OrderDetailState next;
    try {
        next.order = co_await repository->getOrderDetail(orderId);
        next.phase = OrderDetailPhase::loaded;
    } catch (const std::exception &e) {
        next.phase = OrderDetailPhase::error;
        next.message = errorMessage(e);
    }
    emitState(std::move(next));
}

Job<> OrderDetailCubit::retry()
{
    if (m_lastId)
        co_await loadOrder(*m_lastId);
}

template <class Call>
Job<> OrderDetailCubit::runAction(QString orderId, Call call, Follow follow, std::optional<QString> successKey)
{
    // Nothing suspends between this test and the processing state emitted below, so a second
    // action cannot slip in between.
    if (state().phase != OrderDetailPhase::loaded || state().isProcessing)
        co_return;
    // A copy, because the emission below replaces the state; it is also what a failure puts back.
    const SaleOrderEntity before = state().order;
    OrderDetailState processing;
    processing.phase = OrderDetailPhase::loaded;
    processing.order = before;
    processing.isProcessing = true;
    emitState(processing);
    const std::shared_ptr<OrderRepository> repository = m_repository;
    OrderDetailState next;
    next.phase = OrderDetailPhase::loaded;
    try {
        {
            // The inner block ends this guard as soon as the write returns, so it is not held
            // during the read that follows.
            const auto own = m_changes->ownWrite();
            co_await call(*repository);
        }
        // reload passes through the loading view, and loadOrder publishes the outcome itself, so
        // the emission at the end must be skipped. refetch keeps the order on screen until the new
        // one is there.
        if (follow == Follow::reload) {
            co_await loadOrder(orderId);
            co_return;
        }
        next.order = co_await repository->getOrderDetail(orderId);
        next.successMessageKey = std::move(successKey);
    } catch (const std::exception &e) {
        // Covers a failed write and a failed refetch alike: the phase stays loaded, with the
        // earlier order and the error text.
        next.order = before;
        next.actionError = errorMessage(e);
    }
    emitState(std::move(next));
}

Job<> OrderDetailCubit::confirmOrder(QString orderId)
{
    auto call = [orderId](OrderRepository &repository) { return repository.confirmOrder(orderId); };
    co_await runAction(orderId, call, Follow::reload, std::nullopt);
}

Job<> OrderDetailCubit::updateStatus(QString orderId, SaleOrderStatus target, std::optional<QStringList> shippingImages)
{
    auto call = [orderId, target, shippingImages](OrderRepository &repository) {
        return repository.updateOrderStatus(orderId, target, shippingImages);
    };
    // Only these two targets have a toast; another one, such as completed, succeeds without a
    // message.
    std::optional<QString> key;
    if (target == SaleOrderStatus::posted)
        key = QStringLiteral("order.action.mark_posted_success");
    else if (target == SaleOrderStatus::partiallyShipped)
        key = QStringLiteral("order.action.mark_partially_shipped_success");
    co_await runAction(orderId, call, Follow::refetch, key);
}

Job<> OrderDetailCubit::cancelOrder(QString orderId, QString reason)
{
    auto call = [orderId, reason](OrderRepository &repository) { return repository.cancelOrder(orderId, reason); };
    co_await runAction(orderId, call, Follow::reload, std::nullopt);
}

Job<> OrderDetailCubit::markPrinted(QString orderId)
{
    // The repository takes a list, so the single order goes as a list of one.
    auto call = [orderId](OrderRepository &repository) { return repository.markPrinted(QStringList{orderId}); };
    co_await runAction(orderId, call, Follow::refetch, QStringLiteral("order.print.marked_printed"));
}

bool OrderDetailCubit::followingChange() const
{
    return m_changes->isBusy();
}

// The order changed elsewhere (the list's printing, say): it is read again without the loading
// view. Its own actions read it back themselves.
Job<> OrderDetailCubit::takeChanges(QList<RecordChange> changes)
{
    // While an action runs the change is ignored, since runAction reads the order again after its
    // write.
    const OrderDetailState now = state();
    if (now.phase != OrderDetailPhase::loaded || now.isProcessing)
        co_return;
    const QString id = now.order.id;
    if (std::none_of(changes.cbegin(), changes.cend(), [&id](const RecordChange &c) { return c.touches(id); }))
        co_return;
    const std::shared_ptr<OrderRepository> repository = m_repository;
    try {
        SaleOrderEntity order = co_await repository->getOrderDetail(id);
        // The state is read afresh after the wait: if another order was loaded or an action began
        // meanwhile, the fetched copy is dropped instead of overwriting it.
        OrderDetailState next = state();
        if (next.phase != OrderDetailPhase::loaded || next.isProcessing || next.order.id != id)
            co_return;
        next.order = std::move(order);
        emitState(std::move(next));
    } catch (const std::exception &) {
        // What is shown stays; the next action or load says what failed.
    }
}

} // namespace zv
