/*
 * Reads and updates a store over HTTP and looks up its verification status. The answers to reading
 * and updating pass through one unwrapping helper that throws when there is no object, whereas the
 * status lookup turns every failure into an empty result. An update picks its body by whether
 * images were chosen, and announces the change once the request has returned.
 */
#include "feature/store/data/repositories/store_repository_impl.h"

#include "core/services/change_notice.h"
#include "core/utils/media_types.h"
#include "core/network/api_client.h"
#include "core/utils/json_read.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QJsonValue>

#include <stdexcept>

namespace zv {

namespace {

// The record itself, or the object a map holds under "data"; anything else fails.
QJsonObject storeRecordOf(const std::optional<QJsonValue> &data)
{
    if (!data || !data->isObject())
        throw json::JsonReadError("the answer holds no store");
    const QJsonObject object = data->toObject();
    // "_id" is tested first, so a record that has its own "data" field is not mistaken for a
    // wrapper: {"_id": "5", "data": {}} comes back whole, {"data": {"name": "A"}} gives the inner
    // object. An object with neither is returned as it is.
    if (!object.contains(QLatin1String("_id")) && object.value(QLatin1String("data")).isObject())
        return object.value(QLatin1String("data")).toObject();
    return object;
}

MultipartForm::File storeImagePart(const QString &name, const QString &path)
{
    QFile file(path);
    // Throwing here, while the form is still being built, means no request is sent and no change
    // is announced.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the chosen image cannot be read");
    const QString fileName = QFileInfo(path).fileName();
    // The whole file is held in memory, and the content type is looked up from the file name
    // alone.
    return MultipartForm::File{name, fileName, media::contentTypeOf(fileName), file.readAll()};
}

} // namespace

StoreRepositoryImpl::StoreRepositoryImpl(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

QCoro::Task<StoreModel> StoreRepositoryImpl::getStore(QString storeId)
{
    const QString path = QStringLiteral("/stores/") + ApiClient::segment(storeId);
    const auto response = co_await m_client->get(path);
    QJsonObject record = storeRecordOf(response.data);
    // A second wrapper is taken off here, so {"data": {"store": {...}}} also ends at the inner
    // record.
    if (record.value(QLatin1String("store")).isObject())
        record = record.value(QLatin1String("store")).toObject();
    co_return StoreModel::fromJson(record);
}

QCoro::Task<std::optional<KycStatusModel>> StoreRepositoryImpl::getKycStatus(QString storeId)
{
    try {
        const QString path = QStringLiteral("/stores/") + ApiClient::segment(storeId) + QStringLiteral("/kyc");
        const auto response = co_await m_client->get(path);
        if (!response.data || !response.data->isObject())
            co_return std::nullopt;
        const QJsonObject record = response.data->toObject();
        const QJsonValue status = record.value(QLatin1String("status"));
        // An object without a usable status counts as no verification record, the same as an empty
        // one.
        if (record.isEmpty() || status.isUndefined() || status.isNull())
            co_return std::nullopt;
        co_return KycStatusModel::fromJson(record);
    } catch (...) {
        // A store without a verification record answers 404; no failure here stops the profile.
        co_return std::nullopt;
    }
}

QCoro::Task<StoreModel> StoreRepositoryImpl::updateStore(QString storeId, UpdateStorePayload payload)
{
    const QString path = QStringLiteral("/stores/") + ApiClient::segment(storeId);
    const json::OrderedObject fields = payload.toJsonWithoutNulls();
    RequestBody body;
    // Without a new image the fields are sent as one object; with either image they become text
    // parts of a multipart form beside the files.
    if (!payload.logoPath && !payload.bannerPath) {
        body = fields;
    } else {
        MultipartForm form;
        for (const QString &key : fields.keys())
            form.fields.append({key, fields.value(key).toString()});
        if (payload.logoPath)
            form.files.append(storeImagePart(QStringLiteral("logo"), *payload.logoPath));
        if (payload.bannerPath)
            form.files.append(storeImagePart(QStringLiteral("banner"), *payload.bannerPath));
        body = form;
    }
    const auto response = co_await m_client->patch(path, body);
    // Announced before the answer is read, so listeners hear of the update even if reading it
    // throws.
    announceChange(RecordKind::store, storeId, ChangeType::updated, {});
    co_return StoreModel::fromJson(storeRecordOf(response.data));
}

} // namespace zv
