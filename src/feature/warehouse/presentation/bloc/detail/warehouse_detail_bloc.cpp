#include "feature/warehouse/presentation/bloc/detail/warehouse_detail_bloc.h"

#include "core/errors/error_message.h"
#include "feature/warehouse/domain/repositories/warehouse_repository.h"

#include <QDebug>
#include <QPointer>

#include <exception>

namespace zv {

namespace {

void warehouseDetailLog(const char *operation, const std::exception &e)
{
    qInfo().noquote() << QStringLiteral("[WarehouseDetailBloc]") << operation << "failed:" << QString::fromUtf8(e.what());
}

bool warehouseDetailGone(const QPointer<WarehouseDetailBloc> &self)
{
    return !self || self->isClosed();
}

} // namespace

WarehouseDetailBloc::WarehouseDetailBloc(std::shared_ptr<WarehouseRepository> repository, QObject *parent)
    : Bloc(WarehouseDetailState{}, parent), m_repository(std::move(repository))
{
}

WarehouseDetailBloc::~WarehouseDetailBloc() = default;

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

QCoro::Task<> WarehouseDetailBloc::fetch(FetchWarehouseDetails event)
{
    WarehouseDetailState start = state();
    start.status = WarehouseDetailStatus::loading;
    emit(std::move(start));
    const auto repository = m_repository;
    QPointer<WarehouseDetailBloc> self(this);
    try {
        Warehouse warehouse = co_await repository->getWarehouse(event.id);
        if (warehouseDetailGone(self))
            co_return;
        QList<WarehouseLocation> zones = co_await repository->getLocations(event.id);
        if (warehouseDetailGone(self))
            co_return;
        WarehouseDetailState next = self->state();
        next.status = WarehouseDetailStatus::success;
        next.warehouse = std::move(warehouse);
        next.zones = std::move(zones);
        self->emit(std::move(next));
    } catch (const std::exception &e) {
        if (warehouseDetailGone(self))
            co_return;
        warehouseDetailLog("load", e);
        WarehouseDetailState next = self->state();
        next.status = WarehouseDetailStatus::failure;
        next.errorMessage = errorMessage(e);
        self->emit(std::move(next));
    }
}

void WarehouseDetailBloc::startZoneChange()
{
    WarehouseDetailState start = state();
    start.isZoneMutating = true;
    start.zoneErrorMessage.reset();
    emit(std::move(start));
}

void WarehouseDetailBloc::zoneChangeFailed(const char *operation, const std::exception &e)
{
    warehouseDetailLog(operation, e);
    WarehouseDetailState next = state();
    next.isZoneMutating = false;
    next.zoneErrorMessage = errorMessage(e);
    emit(std::move(next));
}

QCoro::Task<> WarehouseDetailBloc::createZone(CreateZone event)
{
    startZoneChange();
    const auto repository = m_repository;
    QPointer<WarehouseDetailBloc> self(this);
    try {
        WarehouseLocation created = co_await repository->createLocation(event.warehouseId, event.payload);
        if (warehouseDetailGone(self))
            co_return;
        WarehouseDetailState next = self->state();
        next.zones.append(std::move(created));
        next.isZoneMutating = false;
        self->emit(std::move(next));
    } catch (const std::exception &e) {
        if (!warehouseDetailGone(self))
            self->zoneChangeFailed("create zone", e);
    }
}

QCoro::Task<> WarehouseDetailBloc::updateZone(UpdateZone event)
{
    startZoneChange();
    const auto repository = m_repository;
    QPointer<WarehouseDetailBloc> self(this);
    try {
        const WarehouseLocation updated = co_await repository->updateLocation(event.zoneId, event.payload);
        if (warehouseDetailGone(self))
            co_return;
        WarehouseDetailState next = self->state();
        for (WarehouseLocation &zone : next.zones)
            if (zone.id == event.zoneId)
                zone = updated;
        next.isZoneMutating = false;
        self->emit(std::move(next));
    } catch (const std::exception &e) {
        if (!warehouseDetailGone(self))
            self->zoneChangeFailed("update zone", e);
    }
}

QCoro::Task<> WarehouseDetailBloc::deleteZone(DeleteZone event)
{
    startZoneChange();
    const auto repository = m_repository;
    QPointer<WarehouseDetailBloc> self(this);
    try {
        co_await repository->deleteLocation(event.zoneId);
        if (warehouseDetailGone(self))
            co_return;
        WarehouseDetailState next = self->state();
        next.zones.removeIf([&event](const WarehouseLocation &zone) { return zone.id == event.zoneId; });
        next.isZoneMutating = false;
        self->emit(std::move(next));
    } catch (const std::exception &e) {
        if (!warehouseDetailGone(self))
            self->zoneChangeFailed("delete zone", e);
    }
}

} // namespace zv
