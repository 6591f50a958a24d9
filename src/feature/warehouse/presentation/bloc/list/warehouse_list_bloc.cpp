/*
 * Drives the warehouse list: paging is left to the PagedLoader, while deleting and choosing the
 * default are done here against the rows already loaded. onEvent picks the loader call,
 * pageFetcher supplies the request and ListAccess lets the loader read and write the list inside
 * the bloc's state. Each write also derives the list status from the loader's phase.
 */
#include "feature/warehouse/presentation/bloc/list/warehouse_list_bloc.h"

#include "core/errors/error_message.h"
#include "feature/warehouse/domain/repositories/warehouse_repository.h"

#include <QDebug>

#include <exception>

namespace zv {

namespace {

void warehouseListLogFailure(const char *operation, const std::exception &e)
{
    qInfo().noquote() << QStringLiteral("[WarehouseListBloc]") << operation << "failed:" << QString::fromUtf8(e.what());
}

// Takes the page from the argument and the size from pageSize; the event's own page and limit are
// not used. A new filter has to be passed on here to reach the request.
WarehouseListQuery warehouseQueryOf(const FetchWarehouses &event, int page)
{
    return WarehouseListQuery{page, WarehouseListBloc::pageSize, event.storeId, event.search, event.type, event.status};
}

} // namespace

WarehouseListBloc::WarehouseListBloc(std::shared_ptr<WarehouseRepository> repository, QObject *parent)
    : Bloc(WarehouseListState{}, parent), m_repository(std::move(repository))
{
}

WarehouseListBloc::~WarehouseListBloc() = default;

// The loader's view of the state. It holds a bare pointer to the bloc, so it must not outlive it.
struct WarehouseListBloc::ListAccess {
    WarehouseListBloc *bloc;
    const PagedList<Warehouse, FetchWarehouses> &read() const { return bloc->state().list; }
    void write(PagedList<Warehouse, FetchWarehouses> list) const
    {
        // A phase that matches none of the branches keeps the previous status, so work that is
        // neither a first load, a finished one nor a failure does not disturb what the page shows.
        WarehouseListState next = bloc->state();
        if (list.isFirstLoad())
            next.status = WarehouseListStatus::loading;
        else if (list.phase == PagedPhase::loaded)
            next.status = WarehouseListStatus::success;
        else if (list.isFailed()) {
            next.status = WarehouseListStatus::failure;
            next.errorMessage = list.error;
        }
        next.list = std::move(list);
        bloc->emit(std::move(next));
    }
};

WarehouseListBloc::ListAccess WarehouseListBloc::listAccess()
{
    return ListAccess{this};
}

// The return type is deduced, so this definition has to stay above onEvent, which uses it. The
// lambda captures the repository rather than the bloc and keeps it alive for as long as the loader
// holds the lambda.
auto WarehouseListBloc::pageFetcher() const
{
    return [repository = m_repository](const FetchWarehouses &query, int page, int) {
        return repository->getWarehouses(warehouseQueryOf(query, page));
    };
}

Job<> WarehouseListBloc::onEvent(WarehouseListEvent event)
{
    if (auto *fetch = std::get_if<FetchWarehouses>(&event)) {
        // Page and limit are normalised before the comparison: an event with page 0 and limit 50
        // becomes page 1 and limit 20, and so equals the held query if the filters match.
        if (fetch->page <= 1) {
            FetchWarehouses query = *fetch;
            query.page = 1;
            query.limit = pageSize;
            // The same query again (a pull, a retry after a change) keeps the rows until its answer.
            if (query == state().list.query && !state().list.rows.isEmpty())
                co_await m_pages.refresh(this, listAccess(), pageFetcher());
            else
                co_await m_pages.first(this, std::move(query), listAccess(), pageFetcher());
        } else {
            // The page number only says that more is wanted. Neither it nor the event's filters
            // are passed on; the loader continues the query it has.
            co_await m_pages.more(this, listAccess(), pageFetcher());
        }
    } else if (auto *removal = std::get_if<DeleteWarehouse>(&event)) {
        co_await remove(*removal);
    } else if (auto *choice = std::get_if<SetDefaultWarehouse>(&event)) {
        co_await setDefault(*choice);
    }
}

Job<> WarehouseListBloc::remove(DeleteWarehouse event)
{
    const auto repository = m_repository;
    try {
        co_await repository->deleteWarehouse(event.id);
        WarehouseListState next = state();
        // Removes the row from the list as it stands after the await, which may have gained pages
        // since the request.
        next.list.rows.removeIf([&event](const Warehouse &w) { return w.id == event.id; });
        emit(std::move(next));
    } catch (const std::exception &e) {
        warehouseListLogFailure("delete", e);
        WarehouseListState next = state();
        next.status = WarehouseListStatus::failure;
        next.errorMessage = errorMessage(e);
        emit(std::move(next));
    }
}

Job<> WarehouseListBloc::setDefault(SetDefaultWarehouse event)
{
    const auto repository = m_repository;
    UpdateWarehousePayload payload;
    // The only field set here, so the payload asks for no other change.
    payload.isDefault = true;
    try {
        co_await repository->updateWarehouse(event.id, payload);
        WarehouseListState next = state();
        // The flag is moved locally without reading the list again. With A as default and B
        // chosen, A becomes false and B true; if the chosen warehouse is not among the loaded
        // rows, no row keeps the flag.
        for (Warehouse &w : next.list.rows)
            w.isDefault = w.id == event.id;
        emit(std::move(next));
    } catch (const std::exception &e) {
        warehouseListLogFailure("set default", e);
        WarehouseListState next = state();
        next.status = WarehouseListStatus::failure;
        next.errorMessage = errorMessage(e);
        emit(std::move(next));
    }
}

} // namespace zv
