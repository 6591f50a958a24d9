/*
 * Carries out the banner calls against "admin/banners" and turns the answers into models. A create
 * or update first builds its form on a worker, then sends it, then announces the change, and only
 * then reads the answer. The announcement is what lets other holders of banners refresh, so it
 * follows each successful write and is skipped when the request throws.
 */
#include "feature/banner/data/repositories/banner_repository_impl.h"

#include "core/services/change_notice.h"
#include "core/network/list_answer.h"
#include "core/network/api_client.h"
#include "core/utils/worker.h"

#include <QJsonArray>
#include <QJsonObject>

#include <stdexcept>

namespace zv {

BannerRepositoryImpl::BannerRepositoryImpl(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

QList<BannerModel> BannerRepositoryImpl::bannersFromData(const QJsonValue &data)
{
    return BannerModel::fromJsonList(readListAnswer(data).rows);
}

// Accepts a banner either bare or wrapped under "data". A missing or null "data" means the object
// itself is the banner; a "data" of another kind, such as a list, throws.
BannerModel BannerRepositoryImpl::parseBanner(const std::optional<QJsonValue> &data)
{
    if (!data || !data->isObject())
        throw std::runtime_error("Unexpected banner response format");
    const QJsonObject object = data->toObject();
    const QJsonValue inner = object.value(QLatin1String("data"));
    if (inner.isUndefined() || inner.isNull())
        return BannerModel::fromJson(object);
    if (!inner.isObject())
        throw std::runtime_error("Unexpected banner response format");
    return BannerModel::fromJson(inner.toObject());
}

namespace {

// Marketing pictures are large: the form goes out over the upload transport, on its own
// thread and without joining the parts into one copy.
RequestOptions bannerUploadOptions()
{
    RequestOptions options;
    options.bulkUpload = true;
    return options;
}

} // namespace

// The query is taken by value because a coroutine outlives its caller's temporaries; the copy
// stays in the coroutine frame across the wait.
QCoro::Task<QList<BannerModel>> BannerRepositoryImpl::getBanners(BannerListQuery query)
{
    FromJson<QList<BannerModel>> read = [](const QJsonValue &data) { return bannersFromData(data); };
    const auto answer = co_await m_client->getOrdered<QList<BannerModel>>(QStringLiteral("admin/banners"),
                                                                          query.toQueryItems(), read);
    // An answer that carries no data counts as an empty list, not as a failure.
    co_return answer.data.value_or(QList<BannerModel>{});
}

QCoro::Task<BannerModel> BannerRepositoryImpl::createBanner(BannerCreateRequest request)
{
    // The files are read off the interface thread.
    MultipartForm form = co_await worker::run(nullptr, [request] { return bannerForm(request); });
    const auto answer = co_await m_client->post(QStringLiteral("admin/banners"), std::move(form), FromJson<QJsonValue>{},
                                                bannerUploadOptions());
    // Announced before the answer is parsed: the service has already accepted the banner, so other
    // pages must hear of it even if parseBanner throws.
    announceChange(RecordKind::banner, {}, ChangeType::created, {});
    co_return parseBanner(answer.data);
}

QCoro::Task<BannerModel> BannerRepositoryImpl::updateBanner(QString id, BannerUpdateRequest request)
{
    const QString path = QStringLiteral("admin/banners/") + ApiClient::segment(id);
    // The lambda holds its own copy of the request, and the form is complete before anything is
    // sent: an unreadable file throws here and leaves the stored banner untouched.
    MultipartForm form = co_await worker::run(nullptr, [request] { return bannerForm(request); });
    const auto answer = co_await m_client->patch(path, std::move(form), FromJson<QJsonValue>{}, bannerUploadOptions());
    announceChange(RecordKind::banner, id, ChangeType::updated, {});
    co_return parseBanner(answer.data);
}

QCoro::Task<> BannerRepositoryImpl::deleteBanner(QString id)
{
    const QString path = QStringLiteral("admin/banners/") + ApiClient::segment(id);
    // A failed delete throws out of this wait, so no removal is announced for a banner that still
    // exists.
    co_await m_client->del(path);
    announceChange(RecordKind::banner, id, ChangeType::removed, {});
}

} // namespace zv
