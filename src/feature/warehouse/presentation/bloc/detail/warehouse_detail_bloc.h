#pragma once

#include "feature/warehouse/presentation/bloc/detail/warehouse_detail_event.h"
#include "feature/warehouse/presentation/bloc/detail/warehouse_detail_state.h"
#include "shared/bloc/bloc.h"

#include <memory>

namespace zv {

class WarehouseRepository;

// One warehouse and the flat list of its zones. Zone changes are not queued: each handler
// reads the state current when its answer arrives, so overlapping changes all land.
class WarehouseDetailBloc final : public Bloc<WarehouseDetailEvent, WarehouseDetailState> {
    Q_OBJECT
public:
    explicit WarehouseDetailBloc(std::shared_ptr<WarehouseRepository> repository, QObject *parent = nullptr);
    ~WarehouseDetailBloc() override;

protected:
    Job<> onEvent(WarehouseDetailEvent event) override;

private:
    Job<> fetch(FetchWarehouseDetails event);
    Job<> createZone(CreateZone event);
    Job<> updateZone(UpdateZone event);
    Job<> deleteZone(DeleteZone event);
    void startZoneChange();
    void zoneChangeFailed(const char *operation, const std::exception &e);

    std::shared_ptr<WarehouseRepository> m_repository;
};

} // namespace zv
