#pragma once

#include "feature/warehouse/presentation/bloc/list/warehouse_list_event.h"
#include "feature/warehouse/presentation/bloc/list/warehouse_list_state.h"
#include "shared/bloc/bloc.h"

#include <memory>

namespace zv {

class WarehouseRepository;

// Pages through the store's warehouses, deletes one and moves the default flag. Events are
// handled as they arrive: overlapping first-page fetches are not cancelled, the last answer
// decides; only load-more is guarded.
class WarehouseListBloc final : public Bloc<WarehouseListEvent, WarehouseListState> {
    Q_OBJECT
public:
    static constexpr int pageSize = 20;

    explicit WarehouseListBloc(std::shared_ptr<WarehouseRepository> repository, QObject *parent = nullptr);
    ~WarehouseListBloc() override;

protected:
    Job<> onEvent(WarehouseListEvent event) override;

private:
    Job<> fetchFirst(FetchWarehouses event);
    Job<> fetchMore(FetchWarehouses event);
    // Asks one page and puts it in place of the list (page 1) or after it.
    Job<> loadPage(FetchWarehouses event, int page, const char *operation);
    Job<> remove(DeleteWarehouse event);
    Job<> setDefault(SetDefaultWarehouse event);

    std::shared_ptr<WarehouseRepository> m_repository;
};

} // namespace zv
