/*
 * Reads one page of stores for the super-admin screens and turns each JSON row into an AdminStore.
 * The query carries the paging and the optional filters, and the rows are read leniently, so odd
 * data gives defaults or a skipped row instead of an error.
 */
#include "feature/product/eproduct/data/repositories/store_management_repository.h"

#include "core/network/api_client.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

namespace zv {

StoreManagementRepositoryImpl::StoreManagementRepositoryImpl(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<AdminStorePage> StoreManagementRepositoryImpl::getStores(int page, int limit, std::optional<QString> search,
                                                                      std::optional<QString> status)
{
    QueryItems query{{QStringLiteral("page"), QString::number(page)}, {QStringLiteral("limit"), QString::number(limit)}};
    // An empty search counts as no search, whereas a status is sent whenever it is set.
    if (search && !search->isEmpty())
        query.append({QStringLiteral("search"), *search});
    if (status)
        query.append({QStringLiteral("status"), *status});
    const FromJson<QJsonValue> same = [](const QJsonValue &data) { return data; };
    const auto response = co_await m_client->getOrdered<QJsonValue>(QStringLiteral("super-admin/stores"), query, same);
    AdminStorePage out;
    const QJsonArray data = response.data && response.data->isArray() ? response.data->toArray() : QJsonArray{};
    // Entries that are not objects are dropped without failing the page.
    for (const QJsonValue &value : data) {
        if (!value.isObject())
            continue;
        const QJsonObject json = value.toObject();
        AdminStore store;
        store.id = json.value(QStringLiteral("_id")).toString();
        store.name = json.value(QStringLiteral("name")).toString();
        store.code = json.value(QStringLiteral("code")).toString();
        // A missing or non-text status reads as "active"; the texts above fall back to an empty
        // string.
        store.status = json.value(QStringLiteral("status")).toString(QStringLiteral("active"));
        if (json.value(QStringLiteral("logo")).isString())
            store.logo = json.value(QStringLiteral("logo")).toString();
        out.stores.append(store);
    }
    // Without meta the total is the number of rows kept: 20 entries with one skipped give 19.
    out.total = response.meta ? response.meta->total : int(out.stores.size());
    co_return out;
}

} // namespace zv
