/*
 * Fetches pages of the super-admin product list and posts decisions on single products, all
 * through one shared ApiClient. A list call builds its query, receives the answer as plain JSON,
 * then copies the rows and the paging figures into the result without parsing the rows. The five
 * decisions differ only in their action word and in whether a reason goes along; act does the
 * posting and then announces the change. Nothing here catches an exception, so a request that
 * throws ends the call and reaches the awaiting caller.
 */
#include "feature/product/eproduct/data/repositories/eproduct_repository_impl.h"

#include "core/services/change_notice.h"
#include "core/network/api_client.h"

#include <QJsonObject>
#include <QJsonValue>

namespace zv {

namespace {

// The list's query: the paging, then only the filters that are set. A plain function: read inside
// the coroutine, this table of pointers was reported by the address checker as used after its
// scope.
QueryItems eproductListQuery(int page, int limit, const std::optional<QString> &ecommerceStatus,
                             const std::optional<QString> &storeId, const std::optional<QString> &search,
                             const std::optional<QString> &barcode)
{
    QueryItems query{{QStringLiteral("page"), QString::number(page)}, {QStringLiteral("limit"), QString::number(limit)}};
    // Holds addresses of the caller's optionals, not copies, so the table is good only while those
    // references live.
    const std::pair<const char *, const std::optional<QString> *> optional[] = {
        {"ecommerce_status", &ecommerceStatus}, {"store_id", &storeId}, {"q", &search}, {"barcode", &barcode}};
    // Only presence is tested: a search set to "" still adds an empty "q", while an unset one adds
    // nothing.
    for (const auto &[key, value] : optional)
        if (*value)
            query.append({QString::fromLatin1(key), **value});
    return query;
}

} // namespace

EProductRepositoryImpl::EProductRepositoryImpl(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

QCoro::Task<EProductAnswer> EProductRepositoryImpl::listProducts(int page, int limit, std::optional<QString> ecommerceStatus,
                                                               std::optional<QString> storeId, std::optional<QString> search,
                                                               std::optional<QString> barcode)
{
    const QueryItems query = eproductListQuery(page, limit, ecommerceStatus, storeId, search, barcode);
    // Hands the payload through untouched, so its shape is judged below instead of in the client.
    const FromJson<QJsonValue> same = [](const QJsonValue &data) { return data; };
    const auto response = co_await m_client->getOrdered<QJsonValue>(QStringLiteral("super-admin/products"), query, same);
    EProductAnswer out;
    // A payload that is not an array raises no error; the rows keep their default.
    if (response.data && response.data->isArray())
        out.data = response.data->toArray();
    // Without meta the three paging fields stay as EProductAnswer initialises them.
    if (response.meta) {
        out.totalPages = response.meta->totalPages;
        out.page = response.meta->page;
        out.total = response.meta->total;
    }
    co_return out;
}

QCoro::Task<> EProductRepositoryImpl::act(QString id, QString action, std::optional<QString> reason)
{
    // Checked before anything is sent: an empty or dotted id would name another resource.
    const QString path = QStringLiteral("super-admin/products/") + ApiClient::segment(id) + u'/' + action;
    // Stays {} for a decision without a reason; rejecting with "blurry" posts {"reason":"blurry"}.
    QJsonObject body;
    if (reason)
        body.insert(QStringLiteral("reason"), *reason);
    co_await m_client->post(path, QJsonValue(body));
    // Reached only once the post has finished without throwing, so a failed decision announces
    // nothing.
    announceChange(RecordKind::product, id, ChangeType::updated, {QStringLiteral("marketplace_status")});
}

QCoro::Task<> EProductRepositoryImpl::approveProduct(QString id)
{
    co_await act(std::move(id), QStringLiteral("approve"), std::nullopt);
}

QCoro::Task<> EProductRepositoryImpl::rejectProduct(QString id, QString reason)
{
    co_await act(std::move(id), QStringLiteral("reject"), std::move(reason));
}

QCoro::Task<> EProductRepositoryImpl::suspendProduct(QString id, QString reason)
{
    co_await act(std::move(id), QStringLiteral("suspend"), std::move(reason));
}

QCoro::Task<> EProductRepositoryImpl::inactivateProduct(QString id)
{
    co_await act(std::move(id), QStringLiteral("inactivate"), std::nullopt);
}

QCoro::Task<> EProductRepositoryImpl::reactivateProduct(QString id)
{
    co_await act(std::move(id), QStringLiteral("reactivate"), std::nullopt);
}

} // namespace zv
