#pragma once

#include "feature/order/presentation/bloc/order_list/order_list_state.h"
#include "shared/bloc/cubit.h"
#include "shared/bloc/paged_loader.h"

#include <memory>

namespace zv {

class ChangeFollower;
struct RecordChange;
class OrderRepository;

// One status tab's paged orders. Every operation returns once the load it starts has ended;
// a failure becomes the failure state and never leaves. The newest query wins: a search,
// filter or refresh starts the list anew, and a page more asked under an older query is dropped.
// An order changed elsewhere (its detail) has the tab's pages read again quietly.
class OrderListCubit final : public Cubit<OrderListState> {
    Q_OBJECT
public:
    static constexpr int pageSize = 20;

    explicit OrderListCubit(std::shared_ptr<OrderRepository> repository, QObject *parent = nullptr);
    ~OrderListCubit() override;

    Job<> search(QString text);
    Job<> filterByStatus(std::optional<QString> status);
    Job<> filterByProvince(std::optional<QString> province);
    Job<> refreshOrders();
    Job<> loadMoreOrders();
    // A tab not loaded yet keeps the province for its first load, without loading.
    void setProvinceOnly(std::optional<QString> province);
    // Whether a change made elsewhere is still being taken (tests wait on it).
    bool followingChange() const;

private:
    struct ListAccess;
    ListAccess listAccess();
    Job<QList<SaleOrderEntity>> fetchPage(OrderListFilters filters, int page, int size);
    auto pageFetcher();
    Job<> startOver(OrderListFilters filters);
    Job<> takeChanges(QList<RecordChange> changes);

    std::shared_ptr<OrderRepository> m_repository;
    PagedLoader<SaleOrderEntity, OrderListFilters> m_pages{pageSize, "[OrderListCubit]"};
    ChangeFollower *m_changes;
};

} // namespace zv
