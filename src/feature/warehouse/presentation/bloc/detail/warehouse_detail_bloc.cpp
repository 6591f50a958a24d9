/*
 * Holds the state behind one warehouse's page: it loads the warehouse with its zones, sends zone
 * edits to the repository and folds the answers into the state. Events enter through onEvent,
 * which hands each to one coroutine; changes made elsewhere enter through the ChangeFollower and
 * takeChanges. Every handler copies state() again after its await and changes only its own fields,
 * so work that finished meanwhile is kept. Zone handlers bracket their request with
 * startZoneChange and either a success state or zoneChangeFailed.
 */
#include "feature/warehouse/presentation/bloc/detail/warehouse_detail_bloc.h"

#include "core/errors/error_message.h"
#include "feature/warehouse/domain/repositories/warehouse_repository.h"
#include "shared/bloc/change_follower.h"

#include <QDebug>

#include <exception>

namespace zv {

namespace {

// Without noquote, QDebug would print each QString in quotes with its special characters escaped.
void warehouseDetailLog(const char *operation, const std::exception &e)
{
    qInfo().noquote() << QStringLiteral("[WarehouseDetailBloc]") << operation << "failed:" << QString::fromUtf8(e.what());
}

} // namespace

WarehouseDetailBloc::WarehouseDetailBloc(std::shared_ptr<WarehouseRepository> repository, QObject *parent)
    : Bloc(WarehouseDetailState{}, parent), m_repository(std::move(repository)),
      m_changes(new ChangeFollower(this, {RecordKind::warehouse, RecordKind::stock},
                                   [this](QList<RecordChange> changes) { return takeChanges(std::move(changes)); }))
{
}

WarehouseDetailBloc::~WarehouseDetailBloc() = default;

bool WarehouseDetailBloc::followingChange() const
{
    return m_changes->isBusy();
}

// The warehouse an edit answered with is put in place; a stock move elsewhere (a transfer or a
// stock in from the quick actions) has the warehouse read again without the loading view, so its
// figures follow and the place on the page stays. Zones are changed only here.
Job<> WarehouseDetailBloc::takeChanges(QList<RecordChange> changes)
{
    // There is nothing to keep up to date before the first load has succeeded, and a load in
    // progress brings fresh data anyway.
    if (state().status != WarehouseDetailStatus::success || !state().warehouse)
        co_return;
    const QString id = state().warehouse->id;
    bool reread = false;
    for (const RecordChange &change : std::as_const(changes)) {
        // A change of the zones alone is skipped because the reread below fetches only the
        // warehouse, not its zones. Removal is skipped too, so the page goes on showing what it
        // has.
        if (!change.touches(id) || change.type == ChangeType::removed
            || change.fields == QStringList{QStringLiteral("locations")})
            continue;
        // When the change carries this very warehouse, no request is needed. Any other record that
        // touches it, such as a stock move, falls through to the reread.
        if (const auto *edited = change.recordAs<Warehouse>(); edited && edited->id == id) {
            WarehouseDetailState next = state();
            next.warehouse = *edited;
            emit(std::move(next));
            continue;
        }
        // Only a flag is set, so three stock moves in one batch cost one request, not three.
        reread = true;
    }
    if (!reread)
        co_return;
    // The local copy lives in the coroutine frame and keeps the repository alive across the await.
    const auto repository = m_repository;
    try {
        Warehouse warehouse = co_await repository->getWarehouse(id);
        WarehouseDetailState next = state();
        // A full load may have started or failed during the await; its status must not be mixed
        // with this quieter answer, which is dropped.
        if (next.status != WarehouseDetailStatus::success)
            co_return;
        next.warehouse = std::move(warehouse);
        emit(std::move(next));
    } catch (const std::exception &e) {
        warehouseDetailLog("quiet reread", e); // what is shown stays
    }
}

// The variant holds one alternative, so one branch runs. The event is moved into the handler's own
// parameter, which stays valid while that handler is suspended.
Job<> WarehouseDetailBloc::onEvent(WarehouseDetailEvent event)
{
    if (auto *fetchEvent = std::get_if<FetchWarehouseDetails>(&event))
        co_await fetch(std::move(*fetchEvent));
    else if (auto *create = std::get_if<CreateZone>(&event))
        co_await createZone(std::move(*create));
    else if (auto *update = std::get_if<UpdateZone>(&event))
        co_await updateZone(std::move(*update));
    else if (auto *removal = std::get_if<DeleteZone>(&event))
        co_await deleteZone(std::move(*removal));
}

// Shows the loading status at once, then reads the warehouse and its zones one after the other.
// Both are stored in a single emit, so if the zones cannot be read, the newly read warehouse is
// not shown either.
Job<> WarehouseDetailBloc::fetch(FetchWarehouseDetails event)
{
    WarehouseDetailState start = state();
    start.status = WarehouseDetailStatus::loading;
    emit(std::move(start));
    const auto repository = m_repository;
    try {
        Warehouse warehouse = co_await repository->getWarehouse(event.id);
        QList<WarehouseLocation> zones = co_await repository->getLocations(event.id);
        WarehouseDetailState next = state();
        next.status = WarehouseDetailStatus::success;
        next.warehouse = std::move(warehouse);
        next.zones = std::move(zones);
        emit(std::move(next));
    } catch (const std::exception &e) {
        warehouseDetailLog("load", e);
        WarehouseDetailState next = state();
        next.status = WarehouseDetailStatus::failure;
        next.errorMessage = errorMessage(e);
        emit(std::move(next));
    }
}

// Clearing the old error first makes a repeated failure visible as a change: the same text goes
// from set to empty to set again.
void WarehouseDetailBloc::startZoneChange()
{
    WarehouseDetailState start = state();
    start.isZoneMutating = true;
    start.zoneErrorMessage.reset();
    emit(std::move(start));
}

// Leaves the load status and the zones alone, so a failed zone change does not replace the page
// with an error.
void WarehouseDetailBloc::zoneChangeFailed(const char *operation, const std::exception &e)
{
    warehouseDetailLog(operation, e);
    WarehouseDetailState next = state();
    next.isZoneMutating = false;
    next.zoneErrorMessage = errorMessage(e);
    emit(std::move(next));
}

Job<> WarehouseDetailBloc::createZone(CreateZone event)
{
    startZoneChange();
    const auto repository = m_repository;
    try {
        WarehouseLocation created = co_await repository->createLocation(event.warehouseId, event.payload);
        WarehouseDetailState next = state();
        // Appended to the list as it is now, so a zone created by an overlapping request stays in
        // it.
        next.zones.append(std::move(created));
        next.isZoneMutating = false;
        emit(std::move(next));
    } catch (const std::exception &e) {
        zoneChangeFailed("create zone", e);
    }
}

Job<> WarehouseDetailBloc::updateZone(UpdateZone event)
{
    startZoneChange();
    const auto repository = m_repository;
    try {
        const WarehouseLocation updated = co_await repository->updateLocation(event.zoneId, event.payload);
        WarehouseDetailState next = state();
        // The row is replaced in place and keeps its position. If the zone has left the list
        // meanwhile, nothing matches and only the busy flag is cleared.
        for (WarehouseLocation &zone : next.zones)
            if (zone.id == event.zoneId)
                zone = updated;
        next.isZoneMutating = false;
        emit(std::move(next));
    } catch (const std::exception &e) {
        zoneChangeFailed("update zone", e);
    }
}

Job<> WarehouseDetailBloc::deleteZone(DeleteZone event)
{
    startZoneChange();
    const auto repository = m_repository;
    try {
        co_await repository->deleteLocation(event.zoneId);
        WarehouseDetailState next = state();
        // The row goes only once the service has confirmed; after a failure it is still there.
        next.zones.removeIf([&event](const WarehouseLocation &zone) { return zone.id == event.zoneId; });
        next.isZoneMutating = false;
        emit(std::move(next));
    } catch (const std::exception &e) {
        zoneChangeFailed("delete zone", e);
    }
}

} // namespace zv
