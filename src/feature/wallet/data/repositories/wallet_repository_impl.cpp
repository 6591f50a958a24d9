/*
 * Sends the wallet calls through the shared REST client and turns the answers into records. Reads
 * are paged GETs and actions are POSTs; both end in walletRecordOf. An action announces its change
 * after the POST has returned and before the answer is read. So a failed POST announces nothing,
 * while an answer that cannot be read still leaves the other holders informed.
 */
#include "feature/wallet/data/repositories/wallet_repository_impl.h"

#include "core/services/change_notice.h"
#include "core/network/api_client.h"
#include "core/utils/ordered_json.h"

#include <QJsonObject>
#include <QJsonValue>

#include <stdexcept>

namespace zv {

namespace {

// The data object as read by the record; data of another kind reads as an empty object.
template <class Record> Record walletRecordOf(const ApiResponse<QJsonValue> &response)
{
    // The optional can be set and still hold a JSON null, so both cases are tested. A list or a
    // text passes this check and gives a record read from an empty object.
    if (!response.data || response.data->isNull())
        throw std::runtime_error("the answer holds no data");
    return Record::fromJson(response.data->isObject() ? response.data->toObject() : QJsonObject());
}

// Page 2 with limit 20 gives the items page=2 and limit=20, in that order.
QueryItems walletPageQuery(int page, int limit)
{
    return {{QStringLiteral("page"), QString::number(page)}, {QStringLiteral("limit"), QString::number(limit)}};
}

// No value leaves the key out and the body empty; a value that is set but empty is still sent
// under its key.
json::OrderedObject walletOptionalBody(const char *key, const std::optional<QString> &value)
{
    json::OrderedObject body;
    if (value)
        body.insert(QLatin1String(key), *value);
    return body;
}

} // namespace

WalletRepositoryImpl::WalletRepositoryImpl(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

QCoro::Task<StoreWalletData> WalletRepositoryImpl::getStoreWallet(int page)
{
    // The page size is fixed at 20 here; the caller chooses only the page number.
    const auto response = co_await m_client->getOrdered(QStringLiteral("my/wallet/store"), walletPageQuery(page, 20));
    co_return walletRecordOf<StoreWalletData>(response);
}

QCoro::Task<StoreWithdrawalPage> WalletRepositoryImpl::getMyWithdrawals()
{
    // Asks only for the first 20 requests; the caller has no way to ask for a later page.
    const auto response = co_await m_client->getOrdered(QStringLiteral("my/wallet/withdrawals"), walletPageQuery(1, 20));
    co_return walletRecordOf<StoreWithdrawalPage>(response);
}

QCoro::Task<StoreWithdrawal> WalletRepositoryImpl::requestWithdrawal(money::Cents amount, std::optional<QString> note)
{
    json::OrderedObject body;
    // The app counts in cents and the body carries dollars, so 1250 cents leave as twelve and a
    // half dollars.
    body.insertDecimal(QStringLiteral("amount"), money::dollarsFromCents(amount));
    if (note)
        body.insert(QStringLiteral("note"), *note);
    const auto response = co_await m_client->post(QStringLiteral("my/wallet/withdrawals"), RequestBody(body));
    // The id is left empty, because the new request's id is known only from the answer, which is
    // read afterwards.
    announceChange(RecordKind::withdrawal, {}, ChangeType::created, {});
    co_return walletRecordOf<StoreWithdrawal>(response);
}

QCoro::Task<StoreWithdrawal> WalletRepositoryImpl::cancelWithdrawal(QString id)
{
    const QString path = QStringLiteral("my/wallet/withdrawals/") + ApiClient::segment(id) + QStringLiteral("/cancel");
    // Cancelling sends no body at all, unlike approving, which sends an empty JSON object.
    const auto response = co_await m_client->post(path);
    // Names "status" as the changed field, so followers learn both which request changed and what
    // changed in it.
    announceChange(RecordKind::withdrawal, id, ChangeType::updated, {QStringLiteral("status")});
    co_return walletRecordOf<StoreWithdrawal>(response);
}

QCoro::Task<StoreWithdrawalPage> WalletRepositoryImpl::getAdminWithdrawals(std::optional<QString> status)
{
    QueryItems query;
    // An empty status would be sent as a value of its own; a caller that wants every status must
    // pass none.
    if (status)
        query.append({QStringLiteral("status"), *status});
    // The administrators' list asks for one page of up to 50 requests, against 20 in the store's
    // own lists.
    query.append(walletPageQuery(1, 50));
    const auto response = co_await m_client->getOrdered(QStringLiteral("admin/store-withdrawals"), query);
    co_return walletRecordOf<StoreWithdrawalPage>(response);
}

QCoro::Task<StoreWithdrawal> WalletRepositoryImpl::approveWithdrawal(QString id)
{
    const QString path = QStringLiteral("admin/store-withdrawals/") + ApiClient::segment(id) + QStringLiteral("/approve");
    const auto response = co_await m_client->post(path, RequestBody(json::OrderedObject()));
    announceChange(RecordKind::withdrawal, id, ChangeType::updated, {QStringLiteral("status")});
    co_return walletRecordOf<StoreWithdrawal>(response);
}

QCoro::Task<StoreWithdrawal> WalletRepositoryImpl::rejectWithdrawal(QString id, std::optional<QString> note)
{
    const QString path = QStringLiteral("admin/store-withdrawals/") + ApiClient::segment(id) + QStringLiteral("/reject");
    // Without a note the body is an empty object, the same as for an approval.
    const auto response = co_await m_client->post(path, RequestBody(walletOptionalBody("note", note)));
    announceChange(RecordKind::withdrawal, id, ChangeType::updated, {QStringLiteral("status")});
    co_return walletRecordOf<StoreWithdrawal>(response);
}

QCoro::Task<StoreWithdrawal> WalletRepositoryImpl::markWithdrawalPaid(QString id, std::optional<QString> payoutReference)
{
    const QString path = QStringLiteral("admin/store-withdrawals/") + ApiClient::segment(id) + QStringLiteral("/paid");
    const auto response = co_await m_client->post(path, RequestBody(walletOptionalBody("payout_reference", payoutReference)));
    announceChange(RecordKind::withdrawal, id, ChangeType::updated, {QStringLiteral("status")});
    co_return walletRecordOf<StoreWithdrawal>(response);
}

} // namespace zv
