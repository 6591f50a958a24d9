/*
 * Carries out the coin calls of the admin and seller sides over one shared ApiClient. The methods
 * are coroutines of one shape: build the options from the device id source, await the request,
 * then turn the answer into a record. Those that change something also announce it, after the
 * await and before the answer is read. So a request that throws announces nothing, while a request
 * that went through is announced even if its answer then proves unreadable. Missing data is an
 * error for a single record, but an empty result for lists and raw maps.
 */
#include "feature/coin/data/repositories/coin_repository_impl.h"

#include "core/services/change_notice.h"
#include "core/network/list_answer.h"
#include "core/network/api_client.h"

#include <QJsonArray>
#include <QJsonValue>

#include <stdexcept>

namespace zv {

namespace {

QJsonObject coinMapOf(const QJsonValue &value)
{
    return value.isObject() ? value.toObject() : QJsonObject();
}

// The lambda captures nothing, so the reader can safely outlive this call while the request is
// pending. Record decides which fromJson runs on the rows.
template <class Record> FromJson<QList<Record>> coinListReader()
{
    return [](const QJsonValue &data) {
        // The object form keeps its rows under "items", else under "data".
        return readListRows(readListAnswer(data, std::nullopt, {"items", "data"}).rows,
                            [](const QJsonObject &o) { return Record::fromJson(o); }, "coin record");
    };
}

// An object result needs data; without it the call fails outside the client's family.
template <class Record> Record coinRecordOf(const ApiResponse<QJsonValue> &response)
{
    if (!response.data || response.data->isNull())
        throw std::runtime_error("the answer holds no data");
    // Data that is present but not an object, such as a list or a text, becomes an empty object
    // here. The record is then built from defaults and no error is raised.
    return Record::fromJson(coinMapOf(*response.data));
}

// Used for coin movements, whose callers get the raw answer. Missing data gives an empty map and
// does not throw, so a movement that went through is not reported as failed merely because the
// answer was bare.
QJsonObject coinMapResult(const ApiResponse<QJsonValue> &response)
{
    return response.data ? coinMapOf(*response.data) : QJsonObject();
}

// The lists that use this ask for the first 50 rows only, and no method here requests a second
// page.
QueryItems coinFirstPage()
{
    return {{QStringLiteral("page"), QStringLiteral("1")}, {QStringLiteral("limit"), QStringLiteral("50")}};
}

// Shared by issuing, burning and rewarding, which differ only in the path and in the id's key:
// "user_id" on the admin side, "customer_id" on the seller side. The amount and the reason go out
// as given, even when zero or empty.
json::OrderedObject coinMovementBody(const char *idKey, const QString &id, qint64 coins, const QString &reason)
{
    json::OrderedObject body;
    body.insert(QLatin1String(idKey), id);
    body.insert(QStringLiteral("coins"), QJsonValue(coins));
    body.insert(QStringLiteral("reason"), reason);
    return body;
}

} // namespace

// The client must not be null, since the methods use it unchecked. An empty device id source is
// replaced by the process-wide one, so the methods need no test of their own; the condition is
// evaluated before the move, so it still sees the caller's source.
CoinRepositoryImpl::CoinRepositoryImpl(std::shared_ptr<ApiClient> client, DeviceIdSource deviceId)
    : m_client(std::move(client)), m_deviceId(deviceId ? std::move(deviceId) : processDeviceId())
{
}

// As in the other methods, the coroutine reaches the client through this, so the repository must
// stay alive until the task has finished.
QCoro::Task<CoinConfig> CoinRepositoryImpl::getConfig()
{
    const RequestOptions options = deviceIdOptions(m_deviceId);
    const auto response = co_await m_client->get(QStringLiteral("admin/coins/config"), {}, options);
    co_return coinRecordOf<CoinConfig>(response);
}

QCoro::Task<CoinConfig> CoinRepositoryImpl::updateConfig(json::OrderedObject body)
{
    const RequestOptions options = deviceIdOptions(m_deviceId);
    const auto response = co_await m_client->put(QStringLiteral("admin/coins/config"), RequestBody(body), {}, options);
    // The configuration has no id of its own, so the fixed text "config" stands in its place, and
    // the list of changed fields is left empty. If the answer holds no data, listeners have been
    // told by now and the caller still gets the exception from coinRecordOf.
    announceChange(RecordKind::coin, QStringLiteral("config"), ChangeType::updated, {});
    co_return coinRecordOf<CoinConfig>(response);
}

QCoro::Task<CoinEconomyStats> CoinRepositoryImpl::getEconomy()
{
    const RequestOptions options = deviceIdOptions(m_deviceId);
    const auto response = co_await m_client->get(QStringLiteral("admin/coins/economy"), {}, options);
    co_return coinRecordOf<CoinEconomyStats>(response);
}

// The parameters are taken by value because the coroutine keeps them across the suspension: userId
// is read again after the await, when a reference to a caller's temporary would dangle.
QCoro::Task<QJsonObject> CoinRepositoryImpl::issueCoins(QString userId, qint64 coins, QString reason)
{
    const RequestOptions options = deviceIdOptions(m_deviceId);
    const auto response = co_await m_client->post(QStringLiteral("admin/coins/issue"),
                                                  RequestBody(coinMovementBody("user_id", userId, coins, reason)), {}, options);
    announceChange(RecordKind::coin, userId, ChangeType::updated, {QStringLiteral("balance")});
    co_return coinMapResult(response);
}

// Sends the same body as issueCoins, so only the path tells the direction. The amount is not
// negated here.
QCoro::Task<QJsonObject> CoinRepositoryImpl::burnCoins(QString userId, qint64 coins, QString reason)
{
    const RequestOptions options = deviceIdOptions(m_deviceId);
    const auto response = co_await m_client->post(QStringLiteral("admin/coins/burn"),
                                                  RequestBody(coinMovementBody("user_id", userId, coins, reason)), {}, options);
    announceChange(RecordKind::coin, userId, ChangeType::updated, {QStringLiteral("balance")});
    co_return coinMapResult(response);
}

QCoro::Task<QList<CoinCashout>> CoinRepositoryImpl::getCashouts(QString status)
{
    const RequestOptions options = deviceIdOptions(m_deviceId);
    // The status is sent even when empty, ahead of the paging: "pending" gives status=pending,
    // page=1, limit=50.
    const QueryItems query = QueryItems{{QStringLiteral("status"), status}} + coinFirstPage();
    const auto response = co_await m_client->getOrdered<QList<CoinCashout>>(
        QStringLiteral("admin/coins/cashouts"), query, coinListReader<CoinCashout>(), options);
    // An answer without data reads as an empty list, so the caller cannot tell it from a list that
    // has no rows.
    co_return response.data.value_or(QList<CoinCashout>());
}

QCoro::Task<CoinCashout> CoinRepositoryImpl::processCashout(QString id, QString action, QString reason)
{
    const RequestOptions options = deviceIdOptions(m_deviceId);
    // An id is passed through ApiClient::segment before it joins a path. The announcement below
    // uses the unchanged id, the form that listeners can compare with a record's own.
    const QString path = QStringLiteral("admin/coins/cashouts/") + ApiClient::segment(id) + QStringLiteral("/process");
    json::OrderedObject body;
    body.insert(QStringLiteral("action"), action);
    // An empty reason is left out of the body altogether, unlike in coinMovementBody, which sends
    // it.
    if (!reason.isEmpty())
        body.insert(QStringLiteral("reason"), reason);
    const auto response = co_await m_client->post(path, RequestBody(body), {}, options);
    // Announced under its own kind, cashOut, so listeners that follow only RecordKind::coin have
    // to watch this one too.
    announceChange(RecordKind::cashOut, id, ChangeType::updated, {QStringLiteral("status")});
    co_return coinRecordOf<CoinCashout>(response);
}

QCoro::Task<CoinFraudDashboard> CoinRepositoryImpl::getFraudDashboard()
{
    const RequestOptions options = deviceIdOptions(m_deviceId);
    const auto response = co_await m_client->get(QStringLiteral("admin/coins/fraud/dashboard"), {}, options);
    co_return coinRecordOf<CoinFraudDashboard>(response);
}

QCoro::Task<QList<CoinRiskEvent>> CoinRepositoryImpl::getRiskEvents(std::optional<QString> band, int limit)
{
    const RequestOptions options = deviceIdOptions(m_deviceId);
    QueryItems query;
    // No band means no filter key at all, while a band that is set but empty is still sent. With
    // "block" and 20 the query is band=block, page=1, limit=20; the limit is the caller's and is
    // not bounded here.
    if (band)
        query.append({QStringLiteral("band"), *band});
    query.append({QStringLiteral("page"), QStringLiteral("1")});
    query.append({QStringLiteral("limit"), QString::number(limit)});
    const auto response = co_await m_client->getOrdered<QList<CoinRiskEvent>>(
        QStringLiteral("admin/coins/fraud/events"), query, coinListReader<CoinRiskEvent>(), options);
    co_return response.data.value_or(QList<CoinRiskEvent>());
}

QCoro::Task<void> CoinRepositoryImpl::resolveRiskEvent(QString id, QString decision, std::optional<QString> note,
                                                       bool reverse)
{
    const RequestOptions options = deviceIdOptions(m_deviceId);
    const QString path = QStringLiteral("admin/coins/fraud/events/") + ApiClient::segment(id) + QStringLiteral("/resolve");
    json::OrderedObject body;
    body.insert(QStringLiteral("decision"), decision);
    // The key appears only when a reversal is wanted; false is never sent.
    if (reverse)
        body.insert(QStringLiteral("reverse"), true);
    // What counts is whether a note was given, not whether it has text: an empty note is sent,
    // where processCashout would drop an empty reason.
    if (note)
        body.insert(QStringLiteral("note"), *note);
    co_await m_client->post(path, RequestBody(body), {}, options);
    // The id is that of the risk event, not of a user, although the kind is coin as for balances.
    // The field "risk" is what lets a listener tell them apart.
    announceChange(RecordKind::coin, id, ChangeType::updated, {QStringLiteral("risk")});
}

QCoro::Task<CoinSellerActivity> CoinRepositoryImpl::getSellerActivity(QString storeId)
{
    const RequestOptions options = deviceIdOptions(m_deviceId);
    const QString path = QStringLiteral("admin/coins/sellers/") + ApiClient::segment(storeId) + QStringLiteral("/activity");
    const auto response = co_await m_client->get(path, {}, options);
    co_return coinRecordOf<CoinSellerActivity>(response);
}

// The view resolves its limits when they are read, so an ill-typed limit does not fail this task
// but throws later, in the code that asks for the limit.
QCoro::Task<CoinSellerPolicyView> CoinRepositoryImpl::getSellerPolicy(QString storeId)
{
    const RequestOptions options = deviceIdOptions(m_deviceId);
    const QString path = QStringLiteral("admin/coins/sellers/") + ApiClient::segment(storeId) + QStringLiteral("/policy");
    const auto response = co_await m_client->get(path, {}, options);
    co_return coinRecordOf<CoinSellerPolicyView>(response);
}

// The body goes out unchanged and the answer is ignored. A caller who needs the resulting limits
// has to fetch them again with getSellerPolicy.
QCoro::Task<void> CoinRepositoryImpl::setSellerPolicy(QString storeId, json::OrderedObject body)
{
    const RequestOptions options = deviceIdOptions(m_deviceId);
    const QString path = QStringLiteral("admin/coins/sellers/") + ApiClient::segment(storeId) + QStringLiteral("/policy");
    co_await m_client->put(path, RequestBody(body), {}, options);
    announceChange(RecordKind::coin, storeId, ChangeType::updated, {QStringLiteral("policy")});
}

// Takes no store id, unlike the admin calls above: the path is the same whoever asks.
QCoro::Task<CoinBalance> CoinRepositoryImpl::getSellerBalance()
{
    const RequestOptions options = deviceIdOptions(m_deviceId);
    const auto response = co_await m_client->get(QStringLiteral("seller/coins/balance"), {}, options);
    co_return coinRecordOf<CoinBalance>(response);
}

QCoro::Task<QList<CoinPromotion>> CoinRepositoryImpl::getPromotions()
{
    const RequestOptions options = deviceIdOptions(m_deviceId);
    const auto response = co_await m_client->getOrdered<QList<CoinPromotion>>(
        QStringLiteral("seller/coins/promotions"), coinFirstPage(), coinListReader<CoinPromotion>(), options);
    co_return response.data.value_or(QList<CoinPromotion>());
}

QCoro::Task<CoinPromotion> CoinRepositoryImpl::createPromotion(json::OrderedObject body)
{
    const RequestOptions options = deviceIdOptions(m_deviceId);
    const auto response = co_await m_client->post(QStringLiteral("seller/coins/promotions"), RequestBody(body), {}, options);
    // The id is empty because the new one is known only from the answer, which is read afterwards.
    // A listener cannot look the promotion up from this notice and has to reload its list.
    announceChange(RecordKind::coin, {}, ChangeType::created, {QStringLiteral("promotion")});
    co_return coinRecordOf<CoinPromotion>(response);
}

QCoro::Task<CoinPromotion> CoinRepositoryImpl::updatePromotion(QString id, json::OrderedObject body)
{
    const RequestOptions options = deviceIdOptions(m_deviceId);
    const QString path = QStringLiteral("seller/coins/promotions/") + ApiClient::segment(id);
    const auto response = co_await m_client->put(path, RequestBody(body), {}, options);
    // Announces the id that was asked for, not the one in the answer, so the notice does not
    // depend on the answer being readable.
    announceChange(RecordKind::coin, id, ChangeType::updated, {QStringLiteral("promotion")});
    co_return coinRecordOf<CoinPromotion>(response);
}

QCoro::Task<void> CoinRepositoryImpl::deletePromotion(QString id)
{
    const RequestOptions options = deviceIdOptions(m_deviceId);
    const QString path = QStringLiteral("seller/coins/promotions/") + ApiClient::segment(id);
    // Should this throw, the notice below is skipped and listeners keep showing the promotion.
    co_await m_client->del(path, {}, {}, options);
    announceChange(RecordKind::coin, id, ChangeType::removed, {QStringLiteral("promotion")});
}

QCoro::Task<QList<CoinReward>> CoinRepositoryImpl::getRewards()
{
    const RequestOptions options = deviceIdOptions(m_deviceId);
    const auto response = co_await m_client->getOrdered<QList<CoinReward>>(
        QStringLiteral("seller/coins/rewards"), coinFirstPage(), coinListReader<CoinReward>(), options);
    co_return response.data.value_or(QList<CoinReward>());
}

// Posts to the path that getRewards reads. The notice names the customer and "balance", as
// issueCoins does, so a view of that customer's coins can refresh; a rewards list gets no notice
// of its own.
QCoro::Task<QJsonObject> CoinRepositoryImpl::awardReward(QString customerId, qint64 coins, QString reason)
{
    const RequestOptions options = deviceIdOptions(m_deviceId);
    const auto response = co_await m_client->post(
        QStringLiteral("seller/coins/rewards"), RequestBody(coinMovementBody("customer_id", customerId, coins, reason)), {},
        options);
    announceChange(RecordKind::coin, customerId, ChangeType::updated, {QStringLiteral("balance")});
    co_return coinMapResult(response);
}

// A customer without a name or balance in the answer still gives a view with empty and zero
// fields; only an answer with no data at all throws.
QCoro::Task<CustomerCoinView> CoinRepositoryImpl::viewCustomerCoins(QString customerId)
{
    const RequestOptions options = deviceIdOptions(m_deviceId);
    const QString path = QStringLiteral("seller/coins/customers/") + ApiClient::segment(customerId);
    const auto response = co_await m_client->get(path, {}, options);
    co_return coinRecordOf<CustomerCoinView>(response);
}

} // namespace zv
