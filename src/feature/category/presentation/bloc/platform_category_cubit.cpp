#include "feature/category/presentation/bloc/platform_category_cubit.h"

#include "core/utils/media_types.h"
#include "core/errors/error_message.h"
#include "core/network/api_client.h"
#include "core/utils/json_read.h"
#include "core/utils/ordered_json.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <exception>

namespace zv {

namespace {

const QString kPlatformCategoryPath = QStringLiteral("super-admin/categories");

QList<CategoryModel> platformCategoriesOf(const std::optional<QJsonValue> &data)
{
    if (!data || data->isNull() || data->isUndefined())
        return {};
    if (!data->isArray())
        throw json::JsonReadError("the category list must be an array");
    return CategoryModel::fromJsonList(data->toArray());
}

QueryItems platformCategoryQuery(int page, const std::optional<QString> &name, const std::optional<Status> &status)
{
    QueryItems query{{QStringLiteral("page"), QString::number(page)},
                     {QStringLiteral("limit"), QString::number(PlatformCategoryCubit::pageSize)}};
    if (name && !name->isEmpty())
        query.append({QStringLiteral("name"), *name});
    if (status == Status::active)
        query.append({QStringLiteral("status"), QStringLiteral("active")});
    else if (status == Status::inactive)
        query.append({QStringLiteral("status"), QStringLiteral("inactive")});
    return query;
}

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
    if (iconFile)
        form.files.append(platformCategoryFilePart(QStringLiteral("icon"), *iconFile));
    if (bannerFile)
        form.files.append(platformCategoryFilePart(QStringLiteral("banner"), *bannerFile));
    return form;
}

} // namespace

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

PlatformCategoryCubit::PlatformCategoryCubit(std::shared_ptr<ApiClient> client, QObject *parent)
    : Cubit<PlatformCategoryState>(PlatformCategoryState{}, parent), m_client(std::move(client))
{
}

void PlatformCategoryCubit::push(PlatformCategoryState next)
{
    next.serial = state().serial + 1;
    emit(std::move(next));
}

Job<> PlatformCategoryCubit::load(std::optional<QString> name, std::optional<Status> filterStatus)
{
    m_name = name;
    m_status = filterStatus;
    PlatformCategoryState loading = state();
    loading.status = PlatformCategoryStatus::loading;
    loading.page = 1;
    loading.totalPages = 1;
    push(loading);
    std::optional<QString> failure;
    try {
        const auto answer = co_await m_loads.start(
            m_client->getOrdered<QJsonValue>(kPlatformCategoryPath, platformCategoryQuery(1, name, filterStatus)));
        QList<CategoryModel> categories = platformCategoriesOf(answer.data);
        PlatformCategoryState loaded = state();
        loaded.status = PlatformCategoryStatus::loaded;
        loaded.categories = std::move(categories);
        loaded.page = 1;
        loaded.totalPages = answer.meta ? std::max(1, answer.meta->totalPages) : 1;
        push(loaded);
        co_return;
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    PlatformCategoryState failed = state();
    failed.status = PlatformCategoryStatus::error;
    failed.error = failure;
    ++failed.loadFailures;
    push(failed);
}

Job<bool> PlatformCategoryCubit::loadMore()
{
    if (state().page >= state().totalPages || state().isLoadingMore)
        co_return false;
    // Not dropped by a newer load: its answer still ends the "loading more" state.
    const quint64 list = m_loads.serial();
    const int next = state().page + 1;
    PlatformCategoryState loading = state();
    loading.isLoadingMore = true;
    push(loading);
    std::optional<QString> failure;
    try {
        const auto answer =
            co_await m_client->getOrdered<QJsonValue>(kPlatformCategoryPath, platformCategoryQuery(next, m_name, m_status));
        QList<CategoryModel> more = platformCategoriesOf(answer.data);
        PlatformCategoryState loaded = state();
        loaded.isLoadingMore = false;
        // A page of a list that a newer load has replaced is not appended to the new one.
        if (list != m_loads.serial()) {
            push(loaded);
            co_return false;
        }
        loaded.categories.append(more);
        loaded.page = next;
        loaded.totalPages = answer.meta ? std::max(1, answer.meta->totalPages) : 1;
        push(loaded);
        co_return loaded.page < loaded.totalPages;
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    PlatformCategoryState failed = state();
    failed.isLoadingMore = false;
    failed.error = failure;
    push(failed);
    co_return false;
}

Job<bool> PlatformCategoryCubit::create(PlatformCategoryFields fields, std::optional<QString> bannerFile,
                                        std::optional<QString> iconFile)
{
    co_return co_await change(QStringLiteral("POST"), kPlatformCategoryPath, std::move(fields), std::move(bannerFile),
                              std::move(iconFile));
}

Job<bool> PlatformCategoryCubit::update(QString id, PlatformCategoryFields fields, std::optional<QString> bannerFile,
                                        std::optional<QString> iconFile)
{
    QString path;
    try {
        path = kPlatformCategoryPath + u'/' + ApiClient::segment(id);
    } catch (const std::exception &e) {
        PlatformCategoryState failed = state();
        failed.error = errorMessage(e);
        push(failed);
        co_return false;
    }
    co_return co_await change(QStringLiteral("PUT"), path, std::move(fields), std::move(bannerFile), std::move(iconFile));
}

Job<bool> PlatformCategoryCubit::change(QString method, QString path, PlatformCategoryFields fields,
                                        std::optional<QString> bannerFile, std::optional<QString> iconFile)
{
    PlatformCategoryState mutating = state();
    mutating.isMutating = true;
    push(mutating);
    std::optional<QString> failure;
    try {
        RequestBody body = platformCategoryBody(fields, bannerFile, iconFile);
        if (method == QLatin1String("POST"))
            co_await m_client->post<QJsonValue>(path, std::move(body));
        else
            co_await m_client->put<QJsonValue>(path, std::move(body));
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (failure) {
        PlatformCategoryState failed = state();
        failed.isMutating = false;
        failed.error = failure;
        push(failed);
        co_return false;
    }
    co_await load(m_name, m_status);
    PlatformCategoryState done = state();
    done.isMutating = false;
    push(done);
    co_return true;
}

Job<bool> PlatformCategoryCubit::remove(QString id)
{
    PlatformCategoryState mutating = state();
    mutating.isMutating = true;
    push(mutating);
    std::optional<QString> failure;
    try {
        co_await m_client->del<QJsonValue>(kPlatformCategoryPath + u'/' + ApiClient::segment(id));
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (failure) {
        PlatformCategoryState failed = state();
        failed.isMutating = false;
        failed.error = failure;
        push(failed);
        co_return false;
    }
    co_await load(m_name, m_status);
    PlatformCategoryState done = state();
    done.isMutating = false;
    push(done);
    co_return true;
}

} // namespace zv
