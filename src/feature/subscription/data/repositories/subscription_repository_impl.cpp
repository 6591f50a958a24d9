/*
 * Sends the signed-in store's subscription calls and turns the answers into records. Status,
 * upgrade and cancel need data and throw without it, while the plan list treats missing data as
 * empty. The two writes announce their change between the request and the reading of its answer,
 * so a failed request announces nothing and an unreadable answer still does.
 */
#include "feature/subscription/data/repositories/subscription_repository_impl.h"

#include "core/services/change_notice.h"
#include "core/network/api_client.h"
#include "core/utils/json_read.h"
#include "core/utils/ordered_json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <stdexcept>

namespace zv {

namespace {

// Anything but an object becomes an empty object, which leaves it to the record's fromJson to deal
// with absent fields.
QJsonObject subscriptionMapOf(const QJsonValue &value)
{
    return value.isObject() ? value.toObject() : QJsonObject();
}

// The records are read after the answer, so that a bad record fails as itself and not as
// the client's UnknownException.
template <class Record> Record subscriptionRecordOf(const ApiResponse<QJsonValue> &response)
{
    if (!response.data || response.data->isNull())
        throw std::runtime_error("the answer holds no data");
    return Record::fromJson(subscriptionMapOf(*response.data));
}

} // namespace

SubscriptionRepositoryImpl::SubscriptionRepositoryImpl(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

QCoro::Task<StoreSubscriptionStatus> SubscriptionRepositoryImpl::getStatus()
{
    const auto response = co_await m_client->get(QStringLiteral("seller/subscription/status"));
    co_return subscriptionRecordOf<StoreSubscriptionStatus>(response);
}

QCoro::Task<QList<StorePlanDef>> SubscriptionRepositoryImpl::getPlans()
{
    const auto response = co_await m_client->get(QStringLiteral("seller/subscription/plans"));
    QList<StorePlanDef> plans;
    // A missing list is an empty list; other data that is not an array throws below.
    if (!response.data || response.data->isNull())
        co_return plans;
    if (!response.data->isArray())
        throw json::JsonReadError("the plans must be a list");
    for (const QJsonValue &element : response.data->toArray())
        plans.append(StorePlanDef::fromJson(subscriptionMapOf(element)));
    co_return plans;
}

QCoro::Task<PlanInvoice> SubscriptionRepositoryImpl::requestUpgrade(QString tier, QString interval)
{
    json::OrderedObject body;
    body.insert(QStringLiteral("tier"), tier);
    body.insert(QStringLiteral("interval"), interval);
    const auto response = co_await m_client->post(QStringLiteral("seller/subscription/upgrade"), body);
    // The upgrade request has been accepted here, so the notice goes out even if reading the
    // invoice then throws.
    announceChange(RecordKind::subscription, {}, ChangeType::updated, {QStringLiteral("invoice")});
    co_return subscriptionRecordOf<PlanInvoice>(response);
}

QCoro::Task<StoreSubscriptionStatus> SubscriptionRepositoryImpl::cancelAutoRenew()
{
    const auto response = co_await m_client->post(QStringLiteral("seller/subscription/cancel"));
    announceChange(RecordKind::subscription, {}, ChangeType::updated, {QStringLiteral("auto_renew")});
    // The status comes from the cancel answer itself, so the caller need not call getStatus
    // afterwards.
    co_return subscriptionRecordOf<StoreSubscriptionStatus>(response);
}

} // namespace zv
