/*
 * Keeps one tab's filters and rows, leaving the paging itself to a shared loader. The loader is
 * handed two helpers: listAccess reads and replaces the list inside the state, and pageFetcher
 * turns filters and a page number into a repository request. The filters live in the state's
 * list.query. Search and filter calls copy that query, change one field and start over, so the
 * other filters survive.
 */
#include "feature/order/presentation/bloc/order_list/order_list_cubit.h"

#include "feature/order/domain/repositories/order_repository.h"
#include "shared/bloc/change_follower.h"

#include <utility>

namespace zv {

OrderListCubit::OrderListCubit(std::shared_ptr<OrderRepository> repository, QObject *parent)
    : Cubit<OrderListState>(OrderListState{}, parent), m_repository(std::move(repository)),
      m_changes(new ChangeFollower(this, {RecordKind::order},
                                   [this](QList<RecordChange> changes) { return takeChanges(std::move(changes)); }))
{
}

bool OrderListCubit::followingChange() const
{
    return m_changes->isBusy();
}

OrderListCubit::~OrderListCubit() = default;

// This type must be complete before the methods below pass it by value, so it stays above them.
struct OrderListCubit::ListAccess {
    OrderListCubit *cubit;
    // A reference into the held state, not a copy: a write replaces what it refers to.
    const PagedList<SaleOrderEntity, OrderListFilters> &read() const { return cubit->state().list; }
    void write(PagedList<SaleOrderEntity, OrderListFilters> list) const
    {
        OrderListState next = cubit->state();
        next.list = std::move(list);
        cubit->emit(std::move(next));
    }
};

OrderListCubit::ListAccess OrderListCubit::listAccess()
{
    return ListAccess{this};
}

Job<QList<SaleOrderEntity>> OrderListCubit::fetchPage(OrderListFilters filters, int page, int size)
{
    OrderListQuery query;
    query.limit = size;
    query.page = page;
    // The parameter is this coroutine's own copy, so its fields can be moved out. The unprinted
    // and excludeStatuses fields stay unset, and the sort order keeps its default "desc".
    query.status = std::move(filters.status);
    query.orderNumber = std::move(filters.search);
    query.shippingProvince = std::move(filters.province);
    const auto repository = m_repository;
    const QList<SaleOrderModel> models = co_await repository->getOrders(std::move(query));
    QList<SaleOrderEntity> out;
    out.reserve(models.size());
    for (const SaleOrderModel &m : models)
        out.append(m.toEntity());
    co_return out;
}

// The return type is deduced from the lambda, so this body has to stand before the methods that
// call it.
auto OrderListCubit::pageFetcher()
{
    return [this](const OrderListFilters &filters, int page, int size) { return fetchPage(filters, page, size); };
}

Job<> OrderListCubit::search(QString text)
{
    OrderListFilters filters = state().list.query;
    const QString trimmed = text.trimmed();
    // Text of spaces only clears the search, and " A12 " searches for "A12".
    filters.search = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    co_await startOver(std::move(filters));
}

Job<> OrderListCubit::filterByStatus(std::optional<QString> status)
{
    OrderListFilters filters = state().list.query;
    filters.status = std::move(status);
    co_await startOver(std::move(filters));
}

Job<> OrderListCubit::filterByProvince(std::optional<QString> province)
{
    OrderListFilters filters = state().list.query;
    filters.province = std::move(province);
    co_await startOver(std::move(filters));
}

Job<> OrderListCubit::refreshOrders()
{
    // The same query is passed on as a copy, so paging restarts with the filters unchanged.
    co_await startOver(state().list.query);
}

void OrderListCubit::setProvinceOnly(std::optional<QString> province)
{
    OrderListState next = state();
    // Only the stored query changes and the loader is not called; the next search, filter or
    // refresh copies the province from here.
    next.list.query.province = std::move(province);
    emit(std::move(next));
}

Job<> OrderListCubit::loadMoreOrders()
{
    co_await m_pages.more(this, listAccess(), pageFetcher());
}

Job<> OrderListCubit::startOver(OrderListFilters filters)
{
    // Search, both filters and refresh all restart through this one call.
    co_await m_pages.first(this, std::move(filters), listAccess(), pageFetcher());
}

// A status moved elsewhere can take an order into or out of this tab: its pages are read again
// under the same search and province, the rows staying in view until the answer lands.
Job<> OrderListCubit::takeChanges(QList<RecordChange> changes)
{
    (void)changes;
    // The changed ids are not compared with the rows, because an order that is absent here may now
    // belong to this tab.
    co_await m_pages.reread(this, listAccess(), pageFetcher());
}

} // namespace zv
