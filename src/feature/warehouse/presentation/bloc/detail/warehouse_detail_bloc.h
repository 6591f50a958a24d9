#pragma once

#include "feature/warehouse/presentation/bloc/detail/warehouse_detail_event.h"
#include "feature/warehouse/presentation/bloc/detail/warehouse_detail_state.h"
#include "shared/bloc/bloc.h"

#include <memory>

namespace zv {

class ChangeFollower;
struct RecordChange;
class WarehouseRepository;

// One warehouse and the flat list of its zones; it follows changes made elsewhere to the
// warehouse and to its stock (a transfer or a stock in from its own quick actions) quietly.
// Zone changes are not queued: each handler
// reads the state current when its answer arrives, so overlapping changes all land.
class WarehouseDetailBloc final : public Bloc<WarehouseDetailEvent, WarehouseDetailState> {
    Q_OBJECT
public:
    explicit WarehouseDetailBloc(std::shared_ptr<WarehouseRepository> repository, QObject *parent = nullptr);
    ~WarehouseDetailBloc() override;

    // Whether a change made elsewhere is still being taken (tests wait on it).
    bool followingChange() const;

protected:
    Job<> onEvent(WarehouseDetailEvent event) override;

private:
    Job<> fetch(FetchWarehouseDetails event);
    Job<> takeChanges(QList<RecordChange> changes);
    Job<> createZone(CreateZone event);
    Job<> updateZone(UpdateZone event);
    Job<> deleteZone(DeleteZone event);
    void startZoneChange();
    void zoneChangeFailed(const char *operation, const std::exception &e);

    std::shared_ptr<WarehouseRepository> m_repository;
    ChangeFollower *m_changes;
};

} // namespace zv
