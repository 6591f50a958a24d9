#pragma once

#include "feature/warehouse/presentation/bloc/list/warehouse_list_event.h"
#include "feature/warehouse/presentation/bloc/list/warehouse_list_state.h"
#include "shared/bloc/bloc.h"
#include "shared/bloc/paged_loader.h"

#include <memory>

namespace zv {

class WarehouseRepository;

// Pages through the store's warehouses, deletes one and moves the default flag. A fetch of page 1
// starts the list of its query anew (the newest query wins); a fetch of a later page asks the next
// page of the current query; page 1 of the query already shown refreshes it in place.
class WarehouseListBloc final : public Bloc<WarehouseListEvent, WarehouseListState> {
    Q_OBJECT
public:
    static constexpr int pageSize = 20;

    explicit WarehouseListBloc(std::shared_ptr<WarehouseRepository> repository, QObject *parent = nullptr);
    ~WarehouseListBloc() override;

protected:
    Job<> onEvent(WarehouseListEvent event) override;

private:
    struct ListAccess;
    ListAccess listAccess();
    auto pageFetcher() const;
    Job<> remove(DeleteWarehouse event);
    Job<> setDefault(SetDefaultWarehouse event);

    std::shared_ptr<WarehouseRepository> m_repository;
    PagedLoader<Warehouse, FetchWarehouses> m_pages{pageSize, "[WarehouseListBloc]"};
};

} // namespace zv
