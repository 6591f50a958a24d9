/*
 * Fetches, creates and updates categories through the shared ApiClient and turns the answers into
 * CategoryModel values. Request paths and bodies are built before the call is awaited, so a bad id
 * or unreadable icon fails with nothing sent. Writes announce the change once the client returns,
 * then read the answer.
 */
#include "feature/category/data/repositories/category_repository_impl.h"

#include "core/services/change_notice.h"
#include "core/network/api_client.h"
#include "core/utils/json_read.h"

namespace zv {

namespace {

// Stricter than the list call: missing data or anything but an object throws, and fromJson throws
// on a malformed record.
CategoryModel categoryFromAnswer(const ApiResponse<QJsonValue> &response)
{
    if (!response.data || !response.data->isObject())
        throw json::JsonReadError("the answer holds no category");
    return CategoryModel::fromJson(response.data->toObject());
}

QString categoryPath(const QString &id)
{
    return QStringLiteral("categories/") + ApiClient::segment(id);
}

} // namespace

CategoryRepositoryImpl::CategoryRepositoryImpl(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

QCoro::Task<QList<CategoryModel>> CategoryRepositoryImpl::getCategories(CategoryListQuery query)
{
    const FromJson<QList<CategoryModel>> read = [](const QJsonValue &data) { return categoriesFromData(data); };
    const auto response =
        co_await m_client->getOrdered<QList<CategoryModel>>(QStringLiteral("categories"), query.toQuery(), read);
    // An answer without data gives an empty list, not an error.
    co_return response.data.value_or(QList<CategoryModel>());
}

QCoro::Task<CategoryModel> CategoryRepositoryImpl::getCategory(QString id)
{
    const QString path = categoryPath(id);
    const auto response = co_await m_client->get(path);
    co_return categoryFromAnswer(response);
}

QCoro::Task<CategoryModel> CategoryRepositoryImpl::createCategory(CategoryCreateRequest request)
{
    const RequestBody body = request.toBody();
    const auto response = co_await m_client->post(QStringLiteral("categories"), body);
    // Announced before the answer is read, so listeners hear of the create even if
    // categoryFromAnswer then throws. The id is left empty because it has not been read yet.
    announceChange(RecordKind::category, {}, ChangeType::created, {});
    co_return categoryFromAnswer(response);
}

QCoro::Task<CategoryModel> CategoryRepositoryImpl::updateCategory(QString id, CategoryUpdateRequest request)
{
    const QString path = categoryPath(id);
    const RequestBody body = request.toBody();
    const auto response = co_await m_client->put(path, body);
    // A throw from put skips this line, so a failed update is not announced.
    announceChange(RecordKind::category, id, ChangeType::updated, {});
    co_return categoryFromAnswer(response);
}

} // namespace zv
