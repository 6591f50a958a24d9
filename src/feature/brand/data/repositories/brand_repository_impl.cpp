/*
 * Turns the three brand operations into client requests and their answers into brands. Both saves
 * keep one order: the body is built, the request awaited, the change announced, and only then the
 * answer read.
 */
#include "feature/brand/data/repositories/brand_repository_impl.h"

#include "core/services/change_notice.h"
#include "core/network/api_client.h"
#include "core/utils/json_read.h"

namespace zv {

namespace {

Brand brandFromAnswer(const ApiResponse<QJsonValue> &response)
{
    if (!response.data || !response.data->isObject())
        throw json::JsonReadError("the answer holds no brand");
    return Brand::fromJson(response.data->toObject());
}

} // namespace

BrandRepositoryImpl::BrandRepositoryImpl(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

QCoro::Task<BrandPage> BrandRepositoryImpl::getBrands(BrandListQuery query)
{
    const FromJson<QList<Brand>> read = [](const QJsonValue &data) { return brandsFromData(data); };
    const auto response = co_await m_client->getOrdered<QList<Brand>>(QStringLiteral("brands"), query.toQuery(), read);
    BrandPage page;
    page.brands = response.data.value_or(QList<Brand>());
    // Without meta the total falls back to the rows in this answer, so ten rows count as a total
    // of 10.
    page.total = response.meta ? response.meta->total : int(page.brands.size());
    co_return page;
}

QCoro::Task<Brand> BrandRepositoryImpl::createBrand(CreateBrandPayload payload)
{
    const RequestBody body = payload.toBody();
    const auto response = co_await m_client->post(QStringLiteral("brands"), body);
    // Announced before the answer is read, so listeners hear of the save even if the returned
    // brand then fails to read and this call throws. A request that throws announces nothing.
    announceChange(RecordKind::brand, {}, ChangeType::created, {});
    co_return brandFromAnswer(response);
}

QCoro::Task<Brand> BrandRepositoryImpl::updateBrand(QString id, UpdateBrandPayload payload)
{
    const QString path = QStringLiteral("brands/") + ApiClient::segment(id);
    const RequestBody body = payload.toBody();
    const auto response = co_await m_client->put(path, body);
    announceChange(RecordKind::brand, id, ChangeType::updated, {});
    co_return brandFromAnswer(response);
}

} // namespace zv
