/*
 * Carries the streak operations over HTTP and turns each answer into a record. Each method builds
 * its device id options first, then awaits the request, and passes the response through
 * streakRecordOf(). The two writing methods also announce a streak change once the request has
 * come back. Exceptions are not caught here, so a failed request leaves through the awaited task.
 */
#include "feature/streak/data/repositories/streak_admin_repository_impl.h"

#include "core/services/change_notice.h"
#include "core/network/api_client.h"

#include <QJsonObject>
#include <QJsonValue>

#include <stdexcept>

namespace zv {

namespace {

// Data that is not an object reads as one with every default; no data at all fails.
template <class Record> Record streakRecordOf(const ApiResponse<QJsonValue> &response)
{
    // Config and statistics share this rule. Data such as an empty list passes it and gives a
    // configuration that is enabled, amber and without days.
    if (!response.data || response.data->isNull())
        throw std::runtime_error("the answer holds no data");
    return Record::fromJson(response.data->isObject() ? response.data->toObject() : QJsonObject());
}

} // namespace

// An empty source passed by the caller is replaced with processDeviceId(), the same as leaving the
// argument out.
StreakAdminRepositoryImpl::StreakAdminRepositoryImpl(std::shared_ptr<ApiClient> client, DeviceIdSource deviceId)
    : m_client(std::move(client)), m_deviceId(deviceId ? std::move(deviceId) : processDeviceId())
{
}

QCoro::Task<StreakConfigAdmin> StreakAdminRepositoryImpl::getConfig()
{
    const RequestOptions options = deviceIdOptions(m_deviceId);
    const auto response = co_await m_client->get(QStringLiteral("super-admin/streak/config"), {}, options);
    co_return streakRecordOf<StreakConfigAdmin>(response);
}

QCoro::Task<StreakConfigAdmin> StreakAdminRepositoryImpl::updateConfig(json::OrderedObject body)
{
    const RequestOptions options = deviceIdOptions(m_deviceId);
    const auto response = co_await m_client->put(QStringLiteral("super-admin/streak/config"), RequestBody(body), {}, options);
    // A request that throws skips this line, so a failed update is not announced. The notice goes
    // out before the answer is read into a record.
    announceChange(RecordKind::streak, {}, ChangeType::updated, {});
    co_return streakRecordOf<StreakConfigAdmin>(response);
}

QCoro::Task<StreakConfigAdmin> StreakAdminRepositoryImpl::setEnabled(bool enabled)
{
    // The wanted flag itself is sent, not a request to flip, so sending the same call twice asks
    // for the same result.
    const RequestOptions options = deviceIdOptions(m_deviceId);
    json::OrderedObject body;
    body.insert(QStringLiteral("is_enabled"), enabled);
    const auto response = co_await m_client->post(QStringLiteral("super-admin/streak/enable"), RequestBody(body), {}, options);
    announceChange(RecordKind::streak, {}, ChangeType::updated, {QStringLiteral("enabled")});
    co_return streakRecordOf<StreakConfigAdmin>(response);
}

QCoro::Task<StreakStats> StreakAdminRepositoryImpl::getStats()
{
    const RequestOptions options = deviceIdOptions(m_deviceId);
    const auto response = co_await m_client->get(QStringLiteral("super-admin/streak/stats"), {}, options);
    co_return streakRecordOf<StreakStats>(response);
}

} // namespace zv
