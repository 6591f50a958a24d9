#pragma once

#include "feature/order/presentation/bloc/order_list/order_list_state.h"
#include "shared/bloc/cubit.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace zv {

class OrderRepository;

// One status tab's paged orders. Every operation returns once the load it starts has ended;
// a failure becomes the failure state and never leaves. Held by a shared pointer, a load keeps
// its holder alive until the answer is in (a closed holder then drops it).
class OrderListCubit final : public Cubit<OrderListState>, public std::enable_shared_from_this<OrderListCubit> {
    Q_OBJECT
public:
    static constexpr int pageSize = 20;

    explicit OrderListCubit(std::shared_ptr<OrderRepository> repository, QObject *parent = nullptr);

    QCoro::Task<> search(QString text);
    QCoro::Task<> filterByStatus(std::optional<QString> status);
    QCoro::Task<> filterByProvince(std::optional<QString> province);
    QCoro::Task<> refreshOrders();
    QCoro::Task<> loadMoreOrders();
    // A tab not loaded yet keeps the province for its first load, without loading.
    void setProvinceOnly(std::optional<QString> province);

private:
    QCoro::Task<> startOver(OrderListState next);
    QCoro::Task<> fetch(int page, bool replace);

    std::shared_ptr<OrderRepository> m_repository;
};

} // namespace zv
