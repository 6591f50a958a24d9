#pragma once

#include "core/utils/job.h"
#include "feature/order/presentation/bloc/order_list/order_list_state.h"
#include "shared/bloc/cubit.h"

#include <memory>

namespace zv {

class OrderRepository;

// One status tab's paged orders. Every operation returns once the load it starts has ended;
// a failure becomes the failure state and never leaves. The newest first page wins; a page
// more asked under an older query is dropped.
class OrderListCubit final : public Cubit<OrderListState> {
    Q_OBJECT
public:
    static constexpr int pageSize = 20;

    explicit OrderListCubit(std::shared_ptr<OrderRepository> repository, QObject *parent = nullptr);

    Job<> search(QString text);
    Job<> filterByStatus(std::optional<QString> status);
    Job<> filterByProvince(std::optional<QString> province);
    Job<> refreshOrders();
    Job<> loadMoreOrders();
    // A tab not loaded yet keeps the province for its first load, without loading.
    void setProvinceOnly(std::optional<QString> province);

private:
    Job<> startOver(OrderListState next);
    Job<> fetch(int page, bool replace);

    std::shared_ptr<OrderRepository> m_repository;
    Newest m_loads;
};

} // namespace zv
