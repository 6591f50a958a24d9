/*
 * Reads and writes the app configuration record over the API client. A read selects the record by
 * platform, country and app type, and reduces the answer to a plain object. A write sends the body
 * as given and then announces the change within the program.
 */
#include "feature/app_config/data/repositories/app_config_repository_impl.h"

#include "core/services/change_notice.h"
#include "core/network/api_client.h"
#include "core/utils/ordered_json.h"

#include <stdexcept>

namespace zv {

AppConfigRepositoryImpl::AppConfigRepositoryImpl(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

QCoro::Task<QJsonObject> AppConfigRepositoryImpl::getConfig(QString appType)
{
    const QueryItems query{{QStringLiteral("platform"), QStringLiteral("mobile")},
                           {QStringLiteral("country"), QStringLiteral("KH")},
                           {QStringLiteral("app_type"), appType}};
    const ApiResponse<QJsonValue> response =
        co_await m_client->getOrdered<QJsonValue>(QStringLiteral("app/config"), query, {}, {}, true);
    if (!response.data || response.data->isNull() || response.data->isUndefined())
        co_return QJsonObject{};
    // Missing data was already answered with an empty record, so a list, text or number here fails
    // the read.
    if (!response.data->isObject())
        throw std::runtime_error("the app configuration answer is not an object");
    co_return response.data->toObject();
}

QCoro::Task<> AppConfigRepositoryImpl::upsertConfig(json::OrderedObject body)
{
    co_await m_client->put<QJsonValue>(QStringLiteral("admin/app-config/"), RequestBody{std::move(body)});
    // Reached only when the put did not throw, so a failed write announces nothing.
    announceChange(RecordKind::storeSetting, QStringLiteral("app-config"), ChangeType::updated, {});
}

} // namespace zv
