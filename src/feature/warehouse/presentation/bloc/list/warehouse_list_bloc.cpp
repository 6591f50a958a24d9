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

Job<> WarehouseListBloc::onEvent(WarehouseListEvent event)
{
    if (auto *fetch = std::get_if<FetchWarehouses>(&event)) {
        if (fetch->page <= 1)
            co_await fetchFirst(*fetch);
        else
            co_await fetchMore(*fetch);
    } else if (auto *removal = std::get_if<DeleteWarehouse>(&event)) {
        co_await remove(*removal);
    } else if (auto *choice = std::get_if<SetDefaultWarehouse>(&event)) {
        co_await setDefault(*choice);
    }
}

Job<> WarehouseListBloc::fetchFirst(FetchWarehouses event)
{
    WarehouseListState start = state();
    start.status = WarehouseListStatus::loading;
    start.warehouses.clear();
    start.hasReachedMax = false;
    start.isFetchingMore = false;
    start.activeSearch = event.search;
    start.activeStatusFilter = event.status;
    emit(std::move(start));
    co_await loadPage(std::move(event), 1, "fetch");
}

Job<> WarehouseListBloc::fetchMore(FetchWarehouses event)
{
    if (state().hasReachedMax || state().isFetchingMore)
        co_return;
    WarehouseListState start = state();
    start.isFetchingMore = true;
    emit(std::move(start));
    const int page = event.page;
    co_await loadPage(std::move(event), page, "fetch more");
}

Job<> WarehouseListBloc::loadPage(FetchWarehouses event, int pageNumber, const char *operation)
{
    const auto repository = m_repository;
    try {
        const QList<Warehouse> page = co_await repository->getWarehouses(warehouseQueryOf(event, pageNumber));
        WarehouseListState next = state();
        next.status = WarehouseListStatus::success;
        if (pageNumber == 1)
            next.warehouses = page;
        else
            next.warehouses.append(page);
        next.currentPage = pageNumber;
        next.totalCount = int(next.warehouses.size());
        next.hasReachedMax = page.size() < pageSize;
        next.isFetchingMore = false;
        emit(std::move(next));
    } catch (const std::exception &e) {
        warehouseListLogFailure(operation, e);
        WarehouseListState next = state();
        next.status = WarehouseListStatus::failure;
        next.errorMessage = errorMessage(e);
        next.isFetchingMore = false;
        emit(std::move(next));
    }
}

Job<> WarehouseListBloc::remove(DeleteWarehouse event)
{
    const auto repository = m_repository;
    try {
        co_await repository->deleteWarehouse(event.id);
        WarehouseListState next = state();
        next.warehouses.removeIf([&event](const Warehouse &w) { return w.id == event.id; });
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
    payload.isDefault = true;
    try {
        co_await repository->updateWarehouse(event.id, payload);
        WarehouseListState next = state();
        for (Warehouse &w : next.warehouses)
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
