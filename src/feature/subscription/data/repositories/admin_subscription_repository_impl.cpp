/*
 * Turns the administrators' subscription calls into requests under one base path and the JSON
 * answers into model records. A read awaits the client, checks the data and hands an object to the
 * model's fromJson; the two list reads first require an array. A write awaits its request and then
 * calls announceChange, so a request that throws announces nothing; broadcast is the exception and
 * never announces. The store actions share storeAction, which announces before it reads the
 * answer. The shared client is the one member, so nothing is remembered between calls.
 */
#include "feature/subscription/data/repositories/admin_subscription_repository_impl.h"

#include "core/services/change_notice.h"
#include "core/network/api_client.h"
#include "core/utils/json_read.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <stdexcept>

namespace zv {

namespace {

// Has no slash at either end, so whatever is added to it must begin with one.
const QString kAdminPlansBase = QStringLiteral("super-admin/store-plans");

// A value that is not an object becomes an empty one, so a string or number in place of a record
// reaches fromJson as a record without fields instead of failing here.
QJsonObject adminSubscriptionMapOf(const QJsonValue &value)
{
    return value.isObject() ? value.toObject() : QJsonObject();
}

// Missing and null data throw, but data of the wrong shape does not: an array, for instance, comes
// back as an empty object.
QJsonObject adminSubscriptionRequiredData(const ApiResponse<QJsonValue> &response)
{
    if (!response.data || response.data->isNull())
        throw AnswerWithoutData();
    return adminSubscriptionMapOf(*response.data);
}

// Builds the path of one store, with or without an action. Store "42" with "suspend" gives
// super-admin/store-plans/subscriptions/42/suspend; an empty action, as getDetail passes, ends at
// 42 without a trailing slash. The id goes through segment, while the action is added as it stands
// and so must be a plain path word.
QString adminSubscriptionStorePath(const QString &storeId, const QString &action)
{
    QString path = kAdminPlansBase + QStringLiteral("/subscriptions/") + ApiClient::segment(storeId);
    if (!action.isEmpty())
        path += u'/' + action;
    return path;
}

} // namespace

AdminSubscriptionRepositoryImpl::AdminSubscriptionRepositoryImpl(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<SubscriptionStats> AdminSubscriptionRepositoryImpl::getStats()
{
    const auto response = co_await m_client->get(kAdminPlansBase + QStringLiteral("/stats"));
    co_return SubscriptionStats::fromJson(adminSubscriptionRequiredData(response));
}

QCoro::Task<AdminSubscriptionPage> AdminSubscriptionRepositoryImpl::listSubscriptions(qint64 page, std::optional<QString> status,
                                                                                      std::optional<QString> tier, QString search)
{
    // Page and limit are always sent. The limit must agree with the page size by which the
    // dashboard cubit turns the row total into a page count, or its list would end too early or
    // too late.
    QueryItems query{{QStringLiteral("page"), QString::number(page)}, {QStringLiteral("limit"), QStringLiteral("20")}};
    // Status and tier are tested for presence, so one that is given but empty is still sent; an
    // empty search is left out.
    if (status)
        query.append({QStringLiteral("status"), *status});
    if (tier)
        query.append({QStringLiteral("tier"), *tier});
    if (!search.isEmpty())
        query.append({QStringLiteral("search"), search});
    const auto response = co_await m_client->getOrdered(kAdminPlansBase + QStringLiteral("/subscriptions"), query);
    co_return AdminSubscriptionPage::fromJson(adminSubscriptionRequiredData(response));
}

QCoro::Task<QList<AdminPendingInvoice>> AdminSubscriptionRepositoryImpl::listPendingInvoices()
{
    // Asks for one page of 50 and follows no further pages, so the result is what that single
    // answer carries.
    const QueryItems query{{QStringLiteral("page"), QStringLiteral("1")}, {QStringLiteral("limit"), QStringLiteral("50")}};
    const auto response = co_await m_client->getOrdered(kAdminPlansBase + QStringLiteral("/invoices"), query);
    QList<AdminPendingInvoice> invoices;
    // No data counts as no invoices, whereas getStats and getDetail throw in the same case.
    if (!response.data || response.data->isNull())
        co_return invoices;
    // Anything else that is not an array throws, so a malformed answer is not mistaken for an
    // empty list.
    if (!response.data->isArray())
        throw json::JsonReadError("the invoices must be a list");
    for (const QJsonValue &element : response.data->toArray())
        invoices.append(AdminPendingInvoice::fromJson(adminSubscriptionMapOf(element)));
    co_return invoices;
}

QCoro::Task<void> AdminSubscriptionRepositoryImpl::confirmInvoice(QString invoiceId)
{
    const QString path = kAdminPlansBase + QStringLiteral("/invoices/") + ApiClient::segment(invoiceId) + QStringLiteral("/confirm");
    co_await m_client->post(path);
    // The notice carries an empty id because this method is given the invoice's id and not the
    // store's.
    announceChange(RecordKind::subscription, {}, ChangeType::updated, {QStringLiteral("invoice")});
}

QCoro::Task<void> AdminSubscriptionRepositoryImpl::rejectInvoice(QString invoiceId, QString reason)
{
    const QString path = kAdminPlansBase + QStringLiteral("/invoices/") + ApiClient::segment(invoiceId) + QStringLiteral("/reject");
    json::OrderedObject body;
    body.insert(QStringLiteral("reason"), reason);
    co_await m_client->post(path, body);
    announceChange(RecordKind::subscription, {}, ChangeType::updated, {QStringLiteral("invoice")});
}

QCoro::Task<qint64> AdminSubscriptionRepositoryImpl::broadcast(QString tier, QString title, QString message)
{
    json::OrderedObject body;
    body.insert(QStringLiteral("tier"), tier);
    body.insert(QStringLiteral("title"), title);
    body.insert(QStringLiteral("message"), message);
    const auto response = co_await m_client->post(kAdminPlansBase + QStringLiteral("/broadcast"), body);
    // announces nothing: a message to a plan's stores changes no record shown
    if (!response.data || response.data->isNull())
        co_return 0;
    // An answer that is not an object yields an empty map, so it ends as a count of 0, just like a
    // missing or null field.
    const QJsonValue sent = adminSubscriptionMapOf(*response.data).value(QStringLiteral("sent"));
    if (sent.isUndefined() || sent.isNull())
        co_return 0;
    // A count of another type, such as the string "12", throws even though the message has already
    // been posted.
    if (!sent.isDouble())
        throw json::JsonReadError("field \"sent\" must be a number");
    // The checked value is wrapped in a one-field object again because intOrZero looks the field
    // up by name.
    co_return subscription::intOrZero(QJsonObject{{QStringLiteral("sent"), sent}}, "sent");
}

QCoro::Task<AdminSubscriptionDetail> AdminSubscriptionRepositoryImpl::getDetail(QString storeId)
{
    const auto response = co_await m_client->get(adminSubscriptionStorePath(storeId, {}));
    co_return AdminSubscriptionDetail::fromJson(adminSubscriptionRequiredData(response));
}

// Runs the actions from cancelAutoRenew to setTier and reads the store's detail from the action's
// own answer, so no second request is needed.
QCoro::Task<AdminSubscriptionDetail> AdminSubscriptionRepositoryImpl::storeAction(bool put, QString storeId, QString action,
                                                                                  std::optional<json::OrderedObject> body)
{
    const QString path = adminSubscriptionStorePath(storeId, action);
    // Stays as constructed when no body is given. An empty object is a different case:
    // cancelAutoRenew passes no body, while resume passes an object without fields.
    RequestBody data;
    if (body)
        data = *body;
    // Just one branch of the conditional is evaluated, so one request is sent; setTier is the
    // action that asks for PUT.
    const auto response = put ? co_await m_client->put(path, data) : co_await m_client->post(path, data);
    // Comes before the answer is read: the action has gone through by now, so an answer that
    // cannot be read must not keep the change from those who follow it.
    announceChange(RecordKind::subscription, storeId, ChangeType::updated, {});
    co_return AdminSubscriptionDetail::fromJson(adminSubscriptionRequiredData(response));
}

QCoro::Task<AdminSubscriptionDetail> AdminSubscriptionRepositoryImpl::cancelAutoRenew(QString storeId)
{
    co_return co_await storeAction(false, storeId, QStringLiteral("cancel-renew"), std::nullopt);
}

QCoro::Task<AdminSubscriptionDetail> AdminSubscriptionRepositoryImpl::suspend(QString storeId, QString reason)
{
    json::OrderedObject body;
    body.insert(QStringLiteral("reason"), reason);
    co_return co_await storeAction(false, storeId, QStringLiteral("suspend"), body);
}

QCoro::Task<AdminSubscriptionDetail> AdminSubscriptionRepositoryImpl::resume(QString storeId)
{
    co_return co_await storeAction(false, storeId, QStringLiteral("resume"), json::OrderedObject());
}

QCoro::Task<AdminSubscriptionDetail> AdminSubscriptionRepositoryImpl::extend(QString storeId, qint64 days,
                                                                             std::optional<QString> note)
{
    json::OrderedObject body;
    body.insert(QStringLiteral("days"), QJsonValue(days));
    // An absent note leaves the field out, while an empty one is sent as an empty string.
    if (note)
        body.insert(QStringLiteral("note"), *note);
    co_return co_await storeAction(false, storeId, QStringLiteral("extend"), body);
}

QCoro::Task<AdminSubscriptionDetail> AdminSubscriptionRepositoryImpl::setTier(QString storeId, QString tier, QString interval,
                                                                              std::optional<QString> note)
{
    json::OrderedObject body;
    body.insert(QStringLiteral("tier"), tier);
    body.insert(QStringLiteral("interval"), interval);
    if (note)
        body.insert(QStringLiteral("note"), *note);
    co_return co_await storeAction(true, storeId, QStringLiteral("tier"), body);
}

QCoro::Task<QList<AdminPlanConfig>> AdminSubscriptionRepositoryImpl::listPlans()
{
    const auto response = co_await m_client->get(kAdminPlansBase + QStringLiteral("/plans"));
    QList<AdminPlanConfig> plans;
    // As with the invoices, no data gives an empty list and data that is not an array throws.
    if (!response.data || response.data->isNull())
        co_return plans;
    if (!response.data->isArray())
        throw json::JsonReadError("the plans must be a list");
    for (const QJsonValue &element : response.data->toArray())
        plans.append(AdminPlanConfig::fromJson(adminSubscriptionMapOf(element)));
    co_return plans;
}

QCoro::Task<void> AdminSubscriptionRepositoryImpl::createPlan(json::OrderedObject body)
{
    co_await m_client->post(kAdminPlansBase + QStringLiteral("/plans"), body);
    // The answer is not read, so the notice cannot name the new plan; a caller has to list the
    // plans again to see it.
    announceChange(RecordKind::plan, {}, ChangeType::created, {});
}

QCoro::Task<void> AdminSubscriptionRepositoryImpl::updatePlan(QString id, json::OrderedObject body)
{
    co_await m_client->put(kAdminPlansBase + QStringLiteral("/plans/") + ApiClient::segment(id), body);
    announceChange(RecordKind::plan, id, ChangeType::updated, {});
}

QCoro::Task<void> AdminSubscriptionRepositoryImpl::deletePlan(QString id)
{
    co_await m_client->del(kAdminPlansBase + QStringLiteral("/plans/") + ApiClient::segment(id));
    // Sent after the delete has succeeded, with the id of the plan that is gone.
    announceChange(RecordKind::plan, id, ChangeType::removed, {});
}

} // namespace zv
