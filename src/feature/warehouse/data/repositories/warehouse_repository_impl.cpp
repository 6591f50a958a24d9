/*
 * Carries out the warehouse and location requests through the shared ApiClient and turns the
 * answers into models. Each method builds a path, awaits the call and unpacks the data: a list
 * answer without data becomes an empty list, while a missing record throws. Each write then
 * announces a change, and only after its answer has been received and read, so an exception on the
 * way leaves nothing announced. Location changes are announced as updates of the warehouse with
 * the field "locations". Parameters are taken by value because a coroutine may outlive the
 * caller's arguments once it suspends.
 */
#include "feature/warehouse/data/repositories/warehouse_repository_impl.h"

#include "core/network/list_answer.h"
#include "core/network/api_client.h"
#include "core/services/change_notice.h"
#include "core/utils/json_read.h"

#include <stdexcept>

namespace zv {

namespace {

// A list answer: the data itself, or an object whose "data" is the list; anything else is empty.
template <class T> QList<T> warehouseListOf(const QJsonValue &data)
{
    return T::fromJsonList(readListAnswer(data).rows);
}

// Passed to the client as the parser for a single record; it throws on anything that is not an
// object, before the model's own field checks.
template <class T> T warehouseRecordOf(const QJsonValue &data)
{
    if (!data.isObject())
        throw json::JsonReadError("the answer carries no record");
    return T::fromJson(data.toObject());
}

// Covers an answer whose data is unset, where there is no record to return. A default record would
// have an empty id and could be announced as real.
template <class T> T warehouseRequireData(const std::optional<T> &data)
{
    if (!data)
        throw std::runtime_error("the answer carries no record");
    return *data;
}

// The id goes through ApiClient::segment before it joins the path; the location paths under a
// warehouse extend this result.
QString warehousePath(const QString &id)
{
    return QStringLiteral("warehouses/") + ApiClient::segment(id);
}

QString warehouseLocationPath(const QString &locationId)
{
    return QStringLiteral("warehouses/locations/") + ApiClient::segment(locationId);
}

} // namespace

WarehouseRepositoryImpl::WarehouseRepositoryImpl(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

QCoro::Task<QList<Warehouse>> WarehouseRepositoryImpl::getWarehouses(WarehouseListQuery query)
{
    // Uses getOrdered with the item list so that the order set by toQueryItems is handed on.
    const auto response = co_await m_client->getOrdered<QList<Warehouse>>(
        QStringLiteral("warehouses"), query.toQueryItems(), warehouseListOf<Warehouse>);
    co_return response.data.value_or(QList<Warehouse>());
}

QCoro::Task<Warehouse> WarehouseRepositoryImpl::getWarehouse(QString id)
{
    const QString path = warehousePath(id);
    const auto response = co_await m_client->get<Warehouse>(path, warehouseRecordOf<Warehouse>);
    co_return warehouseRequireData(response.data);
}

QCoro::Task<Warehouse> WarehouseRepositoryImpl::createWarehouse(CreateWarehousePayload payload)
{
    // withoutNulls leaves unset optionals out of the body.
    const auto response = co_await m_client->post<Warehouse>(
        QStringLiteral("warehouses"), QJsonValue(withoutNulls(payload.toJson())), warehouseRecordOf<Warehouse>);
    Warehouse made = warehouseRequireData(response.data);
    // The id comes from the answer, since the payload has none; the new record goes along with the
    // notice.
    announceChange(RecordKind::warehouse, made.id, ChangeType::created, {}, made);
    co_return made;
}

QCoro::Task<Warehouse> WarehouseRepositoryImpl::updateWarehouse(QString id, UpdateWarehousePayload payload)
{
    const QString path = warehousePath(id);
    const auto response = co_await m_client->patch<Warehouse>(path, QJsonValue(withoutNulls(payload.toJson())),
                                                              warehouseRecordOf<Warehouse>);
    Warehouse changed = warehouseRequireData(response.data);
    // Announced under the id that was asked for, with the record from the answer attached.
    announceChange(RecordKind::warehouse, id, ChangeType::updated, {}, changed);
    co_return changed;
}

QCoro::Task<void> WarehouseRepositoryImpl::deleteWarehouse(QString id)
{
    const QString path = warehousePath(id);
    co_await m_client->del(path);
    // Reached only when the awaited call returns without throwing; there is no record to attach.
    announceChange(RecordKind::warehouse, id, ChangeType::removed);
}

QCoro::Task<QList<WarehouseLocation>> WarehouseRepositoryImpl::getLocations(QString warehouseId)
{
    const QString path = warehousePath(warehouseId) + QStringLiteral("/locations");
    const auto response = co_await m_client->get<QList<WarehouseLocation>>(path, warehouseListOf<WarehouseLocation>);
    co_return response.data.value_or(QList<WarehouseLocation>());
}

QCoro::Task<WarehouseLocation> WarehouseRepositoryImpl::createLocation(QString warehouseId,
                                                                       warehouse::CreateLocationPayload payload)
{
    const QString path = warehousePath(warehouseId) + QStringLiteral("/locations");
    const auto response = co_await m_client->post<WarehouseLocation>(
        path, QJsonValue(withoutNulls(payload.toJson())), warehouseRecordOf<WarehouseLocation>);
    WarehouseLocation made = warehouseRequireData(response.data);
    // The warehouse is the record announced, under the id passed in; the new location itself goes
    // only to the caller.
    announceChange(RecordKind::warehouse, warehouseId, ChangeType::updated, {QStringLiteral("locations")});
    co_return made;
}

QCoro::Task<WarehouseLocation> WarehouseRepositoryImpl::updateLocation(QString locationId,
                                                                       warehouse::UpdateLocationPayload payload)
{
    const QString path = warehouseLocationPath(locationId);
    // Uses body() and not withoutNulls(toJson()), which would drop the null that removes a
    // temperature zone.
    const auto response = co_await m_client->patch<WarehouseLocation>(path, QJsonValue(payload.body()),
                                                                      warehouseRecordOf<WarehouseLocation>);
    WarehouseLocation changed = warehouseRequireData(response.data);
    // The caller passes a location id alone, so the warehouse id has to be taken from the answer.
    announceChange(RecordKind::warehouse, changed.warehouseId, ChangeType::updated, {QStringLiteral("locations")});
    co_return changed;
}

QCoro::Task<void> WarehouseRepositoryImpl::deleteLocation(QString locationId)
{
    const QString path = warehouseLocationPath(locationId);
    co_await m_client->del(path);
    // The zone's warehouse is not known here: every warehouse shown takes it.
    announceChange(RecordKind::warehouse, {}, ChangeType::updated, {QStringLiteral("locations")});
}

} // namespace zv
