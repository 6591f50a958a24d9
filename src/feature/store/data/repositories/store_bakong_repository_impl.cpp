/*
 * Turns the Bakong account calls of the store into HTTP requests through a shared ApiClient and
 * reads the answers into models. Creating, updating and deleting run in the same order: send,
 * announce the change, then read the answer. A read that throws therefore comes after the notice
 * has gone out. Listing and verifying announce nothing.
 */
#include "feature/store/data/repositories/store_bakong_repository_impl.h"
#include "core/network/list_answer.h"

#include "core/services/change_notice.h"
#include "core/network/api_client.h"
#include "core/utils/json_read.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

namespace zv {

namespace {

StoreBakongAccountModel bakongAccountOf(const std::optional<QJsonValue> &data)
{
    // Missing data, JSON null and arrays all end here, so fromJson only ever gets an object.
    if (!data || !data->isObject())
        throw json::JsonReadError("the answer holds no Bakong account");
    return StoreBakongAccountModel::fromJson(data->toObject());
}

QString bakongAccountPath(const QString &id)
{
    return QStringLiteral("store/bakong") + QStringLiteral("/accounts/") + ApiClient::segment(id);
}

} // namespace

StoreBakongRepositoryImpl::StoreBakongRepositoryImpl(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

QCoro::Task<QList<StoreBakongAccountModel>> StoreBakongRepositoryImpl::listAccounts()
{
    // One request is made, for page 1 with a limit of 50; no later page is asked for.
    const QueryItems query{{QStringLiteral("page"), QStringLiteral("1")}, {QStringLiteral("limit"), QStringLiteral("50")}};
    const auto response = co_await m_client->getOrdered(QStringLiteral("store/bakong/accounts"), query);
    // No data or null counts as an empty list, while any other value that is not an array throws
    // below.
    if (!response.data || response.data->isNull())
        co_return QList<StoreBakongAccountModel>{};
    if (!response.data->isArray())
        throw json::JsonReadError("the answer holds no list of Bakong accounts");
    co_return readListRows(response.data->toArray(), &StoreBakongAccountModel::fromJson, "Bakong account");
}

QCoro::Task<StoreBakongAccountModel> StoreBakongRepositoryImpl::createAccount(StoreBakongAccountCreateBody body)
{
    const auto response = co_await m_client->post(QStringLiteral("store/bakong/accounts"), RequestBody(body.toJson()));
    // The answer is not parsed yet, so no id is passed on, unlike in update and delete.
    announceChange(RecordKind::bakongAccount, {}, ChangeType::created, {});
    co_return bakongAccountOf(response.data);
}

QCoro::Task<StoreBakongAccountModel> StoreBakongRepositoryImpl::updateAccount(QString id, StoreBakongAccountUpdateBody body)
{
    const QString path = bakongAccountPath(id);
    const auto response = co_await m_client->put(path, RequestBody(body.toJson()));
    announceChange(RecordKind::bakongAccount, id, ChangeType::updated, {});
    co_return bakongAccountOf(response.data);
}

QCoro::Task<QString> StoreBakongRepositoryImpl::deleteAccount(QString id)
{
    const QString path = bakongAccountPath(id);
    const auto response = co_await m_client->del(path);
    announceChange(RecordKind::bakongAccount, id, ChangeType::removed, {});
    if (response.data && response.data->isObject()) {
        // The answer's own id wins if it is a non-empty string or a number; for {"id": ""} or no
        // id, the caller's id is returned.
        const QJsonValue answered = response.data->toObject().value(QLatin1String("id"));
        if (answered.isString() && !answered.toString().isEmpty())
            co_return answered.toString();
        if (answered.isDouble())
            co_return json::numberText(answered.toDouble());
    }
    co_return id;
}

QCoro::Task<void> StoreBakongRepositoryImpl::verifyAccount(BakongVerifyAccountBody body)
{
    // The answer is dropped, so a failed check can reach the caller only as an exception out of
    // this co_await.
    co_await m_client->post(QStringLiteral("bakong/verify"), RequestBody(body.toJson()));
    // announces nothing: a check of an account number changes no record
}

} // namespace zv
