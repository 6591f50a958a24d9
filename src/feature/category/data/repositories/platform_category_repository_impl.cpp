/*
 * Lists, creates, updates and deletes categories under the super-admin path. Reads turn the raw
 * answer into rows and a page count; writes turn a list of key and QVariant fields, plus optional
 * image files, into a JSON or multipart body. Writes return no category: they announce the change
 * after the client call succeeds, and the caller must list again to see the result.
 */
#include "feature/category/data/repositories/platform_category_repository_impl.h"

#include "core/services/change_notice.h"
#include "core/network/api_client.h"
#include "core/utils/json_read.h"
#include "core/utils/media_types.h"
#include "core/utils/ordered_json.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <algorithm>
#include <stdexcept>

namespace zv {

namespace {

const QString kPlatformCategoryPath = QStringLiteral("super-admin/categories");

// Absent, null or undefined data is an empty list, while any other non-array throws. An object
// that wraps the array under "data" is therefore rejected here, though categoriesFromData accepts
// it.
QList<CategoryModel> platformCategoriesOf(const std::optional<QJsonValue> &data)
{
    if (!data || data->isNull() || data->isUndefined())
        return {};
    if (!data->isArray())
        throw json::JsonReadError("the category list must be an array");
    return CategoryModel::fromJsonList(data->toArray());
}

QueryItems platformCategoryQuery(int page, int limit, const PlatformCategoryQuery &asked)
{
    const std::optional<QString> &name = asked.name;
    const std::optional<Status> &status = asked.status;
    QueryItems query{{QStringLiteral("page"), QString::number(page)}, {QStringLiteral("limit"), QString::number(limit)}};
    if (name && !name->isEmpty())
        query.append({QStringLiteral("name"), *name});
    // An unset optional equals neither value, so no status parameter is added. Page 2, limit 20,
    // name "tea" and active give page=2, limit=20, name=tea, status=active.
    if (status == Status::active)
        query.append({QStringLiteral("status"), QStringLiteral("active")});
    else if (status == Status::inactive)
        query.append({QStringLiteral("status"), QStringLiteral("inactive")});
    return query;
}

QString platformCategoryPath(const QString &id)
{
    return kPlatformCategoryPath + u'/' + ApiClient::segment(id);
}

// Reads the whole image into memory and sends only its file name, not its folder. The content type
// is derived from the path.
MultipartForm::File platformCategoryFilePart(const QString &part, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the picked image");
    return MultipartForm::File{part, QFileInfo(path).fileName(), media::contentTypeOf(path), file.readAll()};
}

RequestBody platformCategoryBody(const PlatformCategoryFields &fields, const std::optional<QString> &bannerFile,
                                 const std::optional<QString> &iconFile)
{
    // One picked file is enough to switch the whole body to multipart, and then each field travels
    // as text.
    if (!bannerFile && !iconFile) {
        json::OrderedObject body;
        for (const PlatformCategoryField &field : fields) {
            const QVariant &v = field.value;
            if (v.isNull())
                body.insert(field.key, QJsonValue(QJsonValue::Null));
            else if (v.typeId() == QMetaType::Double)
                body.insertDecimal(field.key, v.toDouble());
            else
                body.insert(field.key, QJsonValue::fromVariant(v));
        }
        return body;
    }
    MultipartForm form;
    for (const PlatformCategoryField &field : fields)
        form.fields.append({field.key, platformCategoryFieldText(field.value)});
    // The icon goes in first although bannerFile is the earlier parameter. Both have the same
    // type, so swapped arguments would compile and send each image under the other's part name.
    if (iconFile)
        form.files.append(platformCategoryFilePart(QStringLiteral("icon"), *iconFile));
    if (bannerFile)
        form.files.append(platformCategoryFilePart(QStringLiteral("banner"), *bannerFile));
    return form;
}

} // namespace

// Kept outside the unnamed namespace because the header declares it, which also lets
// platformCategoryBody call it above. The null test comes first so that a typed null gives empty
// text, not "false" or a zero.
QString platformCategoryFieldText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
        return QString::fromLatin1(json::decimalJson(value.toDouble()));
    default:
        return value.toString();
    }
}

PlatformCategoryRepositoryImpl::PlatformCategoryRepositoryImpl(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

// Each call keeps the client for the whole request: a holder that goes while it waits may take
// this repository with it.
QCoro::Task<PlatformCategoryListPage> PlatformCategoryRepositoryImpl::getCategories(PlatformCategoryQuery query, int page,
                                                                                    int limit)
{
    const std::shared_ptr<ApiClient> client = m_client;
    const auto answer = co_await client->getOrdered<QJsonValue>(kPlatformCategoryPath, platformCategoryQuery(page, limit, query));
    PlatformCategoryListPage out;
    out.rows = platformCategoriesOf(answer.data);
    // The page count is at least 1: an answer without meta, or with totalPages 0, still gives one
    // page.
    out.totalPages = answer.meta ? std::max(1, answer.meta->totalPages) : 1;
    co_return out;
}

QCoro::Task<> PlatformCategoryRepositoryImpl::createCategory(PlatformCategoryFields fields,
                                                             std::optional<QString> bannerFile,
                                                             std::optional<QString> iconFile)
{
    const std::shared_ptr<ApiClient> client = m_client;
    // Built before the request, so an unreadable image throws with nothing sent and nothing
    // announced.
    RequestBody body = platformCategoryBody(fields, bannerFile, iconFile);
    co_await client->post<QJsonValue>(kPlatformCategoryPath, std::move(body));
    announceChange(RecordKind::category, {}, ChangeType::created, {});
}

QCoro::Task<> PlatformCategoryRepositoryImpl::updateCategory(QString id, PlatformCategoryFields fields,
                                                             std::optional<QString> bannerFile,
                                                             std::optional<QString> iconFile)
{
    const std::shared_ptr<ApiClient> client = m_client;
    const QString path = platformCategoryPath(id);
    RequestBody body = platformCategoryBody(fields, bannerFile, iconFile);
    co_await client->put<QJsonValue>(path, std::move(body));
    // Reached only when put did not throw. The id is a by-value parameter, so it lives in the
    // coroutine and is still valid after the wait.
    announceChange(RecordKind::category, id, ChangeType::updated, {});
}

QCoro::Task<> PlatformCategoryRepositoryImpl::deleteCategory(QString id)
{
    const std::shared_ptr<ApiClient> client = m_client;
    co_await client->del<QJsonValue>(platformCategoryPath(id));
    // The answer's content is ignored; a del that returns without throwing counts as removed.
    announceChange(RecordKind::category, id, ChangeType::removed, {});
}

} // namespace zv
