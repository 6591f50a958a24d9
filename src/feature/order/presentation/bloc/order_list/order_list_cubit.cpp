#include "feature/order/presentation/bloc/order_list/order_list_cubit.h"

#include "core/errors/error_message.h"
#include "feature/order/domain/repositories/order_repository.h"

#include <exception>

namespace zv {

OrderListCubit::OrderListCubit(std::shared_ptr<OrderRepository> repository, QObject *parent)
    : Cubit<OrderListState>(OrderListState{}, parent), m_repository(std::move(repository))
{
}

Job<> OrderListCubit::search(QString text)
{
    OrderListState next = state();
    const QString trimmed = text.trimmed();
    next.searchQuery = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    co_await startOver(next);
}

Job<> OrderListCubit::filterByStatus(std::optional<QString> status)
{
    OrderListState next = state();
    next.selectedStatus = status;
    co_await startOver(next);
}

Job<> OrderListCubit::filterByProvince(std::optional<QString> province)
{
    OrderListState next = state();
    next.selectedProvince = province;
    co_await startOver(next);
}

Job<> OrderListCubit::refreshOrders()
{
    co_await startOver(state());
}

void OrderListCubit::setProvinceOnly(std::optional<QString> province)
{
    OrderListState next = state();
    next.selectedProvince = province;
    emit(next);
}

Job<> OrderListCubit::loadMoreOrders()
{
    const OrderListState &now = state();
    if (!now.hasMore || now.status == OrderListStatus::loading || now.status == OrderListStatus::loadingMore)
        co_return;
    OrderListState next = now;
    next.status = OrderListStatus::loadingMore;
    emit(next);
    co_await fetch(next.page + 1, false);
}

Job<> OrderListCubit::startOver(OrderListState next)
{
    next.status = OrderListStatus::loading;
    next.orders.clear();
    next.page = 1;
    next.errorMessage.reset();
    emit(next);
    co_await fetch(1, true);
}

Job<> OrderListCubit::fetch(int page, bool replace)
{
    const OrderListState asked = state();
    OrderListQuery query;
    query.limit = pageSize;
    query.page = page;
    query.status = asked.selectedStatus;
    query.orderNumber = asked.searchQuery;
    query.shippingProvince = asked.selectedProvince;
    try {
        auto answer = m_repository->getOrders(query);
        const QList<SaleOrderModel> models =
            co_await (replace ? m_loads.start(std::move(answer)) : m_loads.join(std::move(answer)));
        QList<SaleOrderEntity> received;
        received.reserve(models.size());
        for (const SaleOrderModel &m : models)
            received.append(m.toEntity());
        OrderListState next = state();
        const bool more = received.size() >= pageSize;
        next.orders = replace ? received : next.orders + received;
        next.status = OrderListStatus::success;
        next.page = page;
        next.totalPages = more ? page + 1 : page;
        next.hasMore = more;
        emit(next);
    } catch (const std::exception &e) {
        OrderListState next = state();
        next.status = OrderListStatus::failure;
        next.errorMessage = errorMessage(e);
        emit(next);
    }
}

} // namespace zv
