/*
 * Sends the location requests through the shared ApiClient and reads the answers into
 * LocationModel. The helpers at the top serve as the client's readers, check for a record or build
 * the path. Each write waits for the client, then announces the change; create and update insist
 * on a returned record only after that.
 */
#include "feature/location/data/repositories/location_repository_impl.h"

#include "core/services/change_notice.h"
#include "core/network/api_client.h"
#include "core/network/list_answer.h"
#include "core/utils/json_read.h"

#include <stdexcept>

namespace zv {

namespace {

LocationModel locationRecordOf(const QJsonValue &data)
{
    if (!data.isObject())
        throw json::JsonReadError("the answer carries no location");
    return LocationModel::fromJson(data.toObject());
}

QList<LocationModel> locationListOf(const QJsonValue &data)
{
    return readListRows(data, [](const QJsonObject &o) { return LocationModel::fromJson(o); }, "location");
}

// The client's data is optional, so a successful answer without it becomes an exception here
// instead of an empty record.
LocationModel locationRequireData(const std::optional<LocationModel> &data)
{
    if (!data)
        throw std::runtime_error("the answer carries no location");
    return *data;
}

QString locationPath(const QString &id)
{
    return QStringLiteral("locations/") + ApiClient::segment(id);
}

} // namespace

LocationRepositoryImpl::LocationRepositoryImpl(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

QCoro::Task<QList<LocationModel>> LocationRepositoryImpl::getLocations(LocationQuery query)
{
    const auto response =
        co_await m_client->getOrdered<QList<LocationModel>>(QStringLiteral("locations"), query.toQueryItems(), locationListOf);
    // No data counts as an empty list here, unlike the single-record calls, which throw.
    co_return response.data.value_or(QList<LocationModel>());
}

QCoro::Task<LocationModel> LocationRepositoryImpl::createLocation(CreateLocationPayload payload)
{
    // Nulls are stripped, so unset optionals are left out of the body.
    const auto response = co_await m_client->post<LocationModel>(
        QStringLiteral("locations"), QJsonValue(locationBodyWithoutNulls(payload.toJson())), locationRecordOf);
    // Announced before the record is checked: the write has gone through even if the answer holds
    // no location. A request that throws announces nothing.
    announceChange(RecordKind::location, {}, ChangeType::created, {});
    co_return locationRequireData(response.data);
}

QCoro::Task<LocationModel> LocationRepositoryImpl::updateLocation(QString id, UpdateLocationPayload payload)
{
    // The path is built first, so an id that segment() refuses stops the call before any request
    // or notice.
    const QString path = locationPath(id);
    const auto response = co_await m_client->patch<LocationModel>(
        path, QJsonValue(locationBodyWithoutNulls(payload.toJson())), locationRecordOf);
    announceChange(RecordKind::location, id, ChangeType::updated, {});
    co_return locationRequireData(response.data);
}

QCoro::Task<void> LocationRepositoryImpl::deleteLocation(QString id)
{
    const QString path = locationPath(id);
    co_await m_client->del(path);
    announceChange(RecordKind::location, id, ChangeType::removed, {});
}

QCoro::Task<LocationModel> LocationRepositoryImpl::getDefaultLocation()
{
    const auto response = co_await m_client->get<LocationModel>(QStringLiteral("locations/default"), locationRecordOf);
    co_return locationRequireData(response.data);
}

} // namespace zv
