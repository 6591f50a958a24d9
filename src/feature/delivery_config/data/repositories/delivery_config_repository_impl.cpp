/*
 * Reads and writes the delivery configuration and fetches address lists through the shared
 * ApiClient. Each request is a coroutine that awaits the client, treats a reply without data as a
 * normal case and then converts the data. The two address calls differ in path and query key
 * alone, so both go through fetchAreas() and khAreasFromData().
 */
#include "feature/delivery_config/data/repositories/delivery_config_repository_impl.h"

#include "core/services/change_notice.h"
#include "core/network/list_answer.h"
#include "core/network/api_client.h"
#include "core/utils/json_read.h"
#include "core/utils/ordered_json.h"

#include <QJsonArray>

namespace zv {

QList<KhArea> khAreasFromData(const QJsonValue &data)
{
    return readListRows(data, [](const QJsonObject &o) { return KhArea::fromJson(o); }, "area");
}

DeliveryConfigRepositoryImpl::DeliveryConfigRepositoryImpl(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<QJsonObject> DeliveryConfigRepositoryImpl::getConfig(QString country, QString platform)
{
    const QueryItems query{{QStringLiteral("platform"), platform}, {QStringLiteral("country"), country}};
    const auto response = co_await m_client->getOrdered(QStringLiteral("admin/delivery-config"), query);
    if (!response.data)
        co_return QJsonObject();
    // QJsonValue::toObject() turns an array or a string into an empty object, which would look the
    // same as no stored document, so the wrong shape throws first.
    if (!response.data->isObject())
        throw json::JsonReadError("the delivery configuration is not an object");
    co_return response.data->toObject();
}

QCoro::Task<QJsonObject> DeliveryConfigRepositoryImpl::upsertConfig(json::OrderedObject document)
{
    // The body is made from a copy, so document is still whole for the fallback below.
    const RequestBody body = document;
    const auto response = co_await m_client->put(QStringLiteral("admin/delivery-config"), body);
    // Reached once put has returned without throwing, and before the reply is read.
    announceChange(RecordKind::deliverySetting, {}, ChangeType::updated, {});
    if (!response.data)
        co_return document.toObject();
    if (!response.data->isObject())
        throw json::JsonReadError("the saved delivery configuration is not an object");
    co_return response.data->toObject();
}

QCoro::Task<QList<KhArea>> DeliveryConfigRepositoryImpl::getDistricts(QString provinceId)
{
    co_return co_await fetchAreas(QStringLiteral("addresses/districts"), QStringLiteral("province_id"), provinceId);
}

QCoro::Task<QList<KhArea>> DeliveryConfigRepositoryImpl::getCommunes(QString districtId)
{
    co_return co_await fetchAreas(QStringLiteral("addresses/communes"), QStringLiteral("district_id"), districtId);
}

// The strings are taken by value so the coroutine owns them across the await. getDistricts("12")
// arrives here as province_id = 12 on addresses/districts.
QCoro::Task<QList<KhArea>> DeliveryConfigRepositoryImpl::fetchAreas(QString path, QString key, QString value)
{
    const auto response = co_await m_client->getOrdered(path, QueryItems{{key, value}});
    if (!response.data)
        co_return QList<KhArea>();
    co_return khAreasFromData(*response.data);
}

} // namespace zv
