/*
 * Uploads media for a draft or for a variant in three steps. The init call announces name, type
 * and size and returns an upload id, each chunk then travels as a multipart form carrying that id,
 * and the complete call names the id once more and reads the result. Nothing is remembered between
 * the steps, so the caller keeps the id and numbers the chunks. Listeners are told of a change
 * only by the complete step.
 */
#include "feature/product/data/repositories/product_repository_impl.h"

#include "core/services/change_notice.h"
#include "core/network/api_client.h"
#include "feature/product/data/models/product_model.h"
#include "feature/product/data/repositories/product_answer_reading.h"

#include <stdexcept>

namespace zv {

namespace {

using namespace product_repo;

// Form fields are text. QString::number writes plain digits without group separators, so 1200 is
// "1200" in any locale.
QString multipartText(qint64 n)
{
    return QString::number(n);
}

// A chunk goes over the upload transport, which keeps the line busy.
RequestOptions chunkOptions()
{
    RequestOptions options;
    options.bulkUpload = true;
    return options;
}

// Used for draft and variant chunks alike; only the path differs. For index 3 the form has the
// field chunkIndex "3" and a file part named "chunk_3". The index is not checked here, so it has
// to match the numbering the service expects.
MultipartForm chunkForm(const QByteArray &chunk, qint64 index, const QString &uploadId)
{
    MultipartForm form;
    form.fields = {{QStringLiteral("uploadId"), uploadId}, {QStringLiteral("chunkIndex"), multipartText(index)}};
    form.files = {{QStringLiteral("chunk"), QStringLiteral("chunk_") + QString::number(index),
                   QByteArrayLiteral("application/octet-stream"), chunk}};
    return form;
}

} // namespace

// ---- uploads --------------------------------------------------------------------------------------

QCoro::Task<QString> ProductRepositoryImpl::initDraftUpload(QString contentType, QString productId, QString fileName,
                                                            QString purpose, qint64 totalChunks, qint64 totalSize)
{
    const QString path = kProducts + ApiClient::segment(productId) + QStringLiteral("/uploads/init");
    json::OrderedObject body;
    body.insert(QStringLiteral("filename"), fileName);
    body.insert(QStringLiteral("contentType"), contentType);
    // The size and the chunk count are sent as numbers here, unlike the chunk index, which a form
    // can only carry as text.
    body.insert(QStringLiteral("totalSize"), totalSize);
    body.insert(QStringLiteral("totalChunks"), totalChunks);
    body.insert(QStringLiteral("purpose"), purpose);
    const ApiResponse<QJsonValue> response = co_await m_client->post<QJsonValue>(path, body);
    // announces nothing: an upload changes no record until it completes
    const QJsonValue uploadId = required(response, "initDraftUpload").toObject().value(QLatin1String("uploadId"));
    // toObject on an answer that is not an object gives an empty one, so that case also ends here,
    // as does an id sent as a number.
    if (!uploadId.isString())
        throw std::runtime_error("initDraftUpload: the answer carried no text \"uploadId\"");
    // Every later call names the upload by this id: an empty one would fail only at the end.
    if (uploadId.toString().isEmpty())
        throw std::runtime_error("Upload init did not return an uploadId");
    co_return uploadId.toString();
}

QCoro::Task<> ProductRepositoryImpl::uploadDraftChunk(QByteArray chunk, qint64 chunkIndex, QString productId,
                                                      QString uploadId)
{
    const QString path = kProducts + ApiClient::segment(productId) + QStringLiteral("/uploads/chunk");
    const MultipartForm form = chunkForm(chunk, chunkIndex, uploadId);
    // The answer's content is not read; a chunk counts as sent when the wait ends without an
    // exception.
    co_await m_client->post<QJsonValue>(path, form, {}, chunkOptions());
    // announces nothing: an upload changes no record until it completes
}

QCoro::Task<Product> ProductRepositoryImpl::completeDraftUpload(QString productId, QString purpose, QString uploadId,
                                                                UploadCompletion options)
{
    const QString path = kProducts + ApiClient::segment(productId) + QStringLiteral("/uploads/complete");
    json::OrderedObject body;
    body.insert(QStringLiteral("uploadId"), uploadId);
    body.insert(QStringLiteral("purpose"), purpose);
    // These options are sent only when set, so a missing key leaves the choice to the service,
    // while an explicit false or 0 does go out.
    if (options.isCover)
        body.insert(QStringLiteral("is_cover"), *options.isCover);
    if (options.sortOrder)
        body.insert(QStringLiteral("sort_order"), *options.sortOrder);
    body.insert(QStringLiteral("generateThumbnail"), true);
    if (options.imageQuality)
        body.insert(QStringLiteral("imageQuality"), *options.imageQuality);
    const ApiResponse<QJsonValue> response = co_await m_client->post<QJsonValue>(path, body);
    // Announced before the answer is checked, because the upload is complete by then even if the
    // product in the answer cannot be read.
    announceChange(RecordKind::product, productId, ChangeType::updated, {QStringLiteral("media")});
    const QJsonValue answer = response.data && present(*response.data) ? *response.data : QJsonValue(QJsonObject());
    QJsonValue product = answer;
    // The product may be wrapped under one of these keys, tried in this order, or be the answer
    // itself. The first present member wins whatever its type: if "draft" holds a text, "product"
    // is not tried and the check below throws.
    for (const char *key : {"draft", "product", "data"}) {
        const QJsonValue member = answer.toObject().value(QLatin1String(key));
        if (present(member)) {
            product = member;
            break;
        }
    }
    if (!product.isObject())
        throw std::runtime_error("Invalid upload completion response");
    // Goes to the model as it was sent, without the defaults that parseProduct fills in.
    co_return ProductModel::fromJson(product.toObject()).toEntity();
}

// Like initDraftUpload, but on the variant's path and without a purpose. It also accepts the
// upload id one level down.
QCoro::Task<QString> ProductRepositoryImpl::initVariantUpload(QString contentType, QString fileName, QString productId,
                                                              qint64 totalChunks, qint64 totalSize, QString variantId)
{
    const QString path = variantPath(productId, variantId) + QStringLiteral("/uploads/init");
    json::OrderedObject body;
    body.insert(QStringLiteral("filename"), fileName);
    body.insert(QStringLiteral("contentType"), contentType);
    body.insert(QStringLiteral("totalSize"), totalSize);
    body.insert(QStringLiteral("totalChunks"), totalChunks);
    const ApiResponse<QJsonValue> response = co_await m_client->post<QJsonValue>(path, body);
    // announces nothing: an upload changes no record until it completes
    const QJsonObject answer = answerObject(response.data);
    std::optional<QString> id = textOf(answer.value(QLatin1String("uploadId")));
    const QJsonValue data = answer.value(QLatin1String("data"));
    // "data" is read only when the outer object gave no id, so {"uploadId": "u1", "data":
    // {"uploadId": "u2"}} gives "u1". A "data" that is present but not an object is refused at
    // once.
    if (!id && present(data)) {
        if (!data.isObject())
            throw std::runtime_error("Upload init did not return an uploadId");
        id = textOf(data.toObject().value(QLatin1String("uploadId")));
    }
    // Covers both a missing and an empty id, since the chunk and complete calls cannot name the
    // upload without one.
    if (!id || id->isEmpty())
        throw std::runtime_error("Upload init did not return an uploadId");
    co_return *id;
}

QCoro::Task<> ProductRepositoryImpl::uploadVariantChunk(QByteArray chunk, qint64 chunkIndex, QString productId,
                                                        QString uploadId, QString variantId)
{
    const QString path = variantPath(productId, variantId) + QStringLiteral("/uploads/chunk");
    const MultipartForm form = chunkForm(chunk, chunkIndex, uploadId);
    co_await m_client->post<QJsonValue>(path, form, {}, chunkOptions());
    // announces nothing: an upload changes no record until it completes
}

// Returns the id of the stored file, not a variant. The file object is looked for at the top of
// the answer and then inside "data". Every way of not finding an id ends in the same message.
QCoro::Task<QString> ProductRepositoryImpl::completeVariantUpload(QString productId, QString uploadId, QString variantId)
{
    const QString path = variantPath(productId, variantId) + QStringLiteral("/uploads/complete");
    json::OrderedObject body;
    body.insert(QStringLiteral("uploadId"), uploadId);
    body.insert(QStringLiteral("generateThumbnail"), true);
    // The quality is fixed for variants; for drafts it comes from the caller's options.
    body.insert(QStringLiteral("imageQuality"), 85);
    const ApiResponse<QJsonValue> response = co_await m_client->post<QJsonValue>(path, body);
    // Names both parts, since the new file belongs to a variant and is also media of the product.
    announceChange(RecordKind::product, productId, ChangeType::updated, {QStringLiteral("variants"), QStringLiteral("media")});
    const QJsonObject answer = answerObject(response.data);
    const QString missing = QStringLiteral("Variant upload completion did not return a file ID");
    QJsonValue file = answer.value(QLatin1String("file"));
    if (!present(file)) {
        const QJsonValue data = answer.value(QLatin1String("data"));
        if (present(data) && !data.isObject())
            throw std::runtime_error(missing.toStdString());
        // Without "data" this lookup yields undefined, which passes the type check below, becomes
        // an empty object and fails at the id check.
        file = data.toObject().value(QLatin1String("file"));
    }
    if (present(file) && !file.isObject())
        throw std::runtime_error(missing.toStdString());
    const QJsonObject fileObject = file.toObject();
    std::optional<QString> id = textOf(fileObject.value(QLatin1String("_id")));
    // "id" is a fallback, tried only when "_id" gives no text.
    if (!id)
        id = textOf(fileObject.value(QLatin1String("id")));
    if (!id || id->isEmpty())
        throw std::runtime_error(missing.toStdString());
    co_return *id;
}

} // namespace zv
