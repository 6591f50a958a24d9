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

QueryItems platformCategoryQuery(int page, const PlatformCategoryQuery &asked)
{
    const std::optional<QString> &name = asked.name;
    const std::optional<Status> &status = asked.status;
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
    : Cubit<PlatformCategoryState>(PlatformCategoryState{}, parent), m_client(std::move(client)),
      m_pages(pageSize, "[PlatformCategoryCubit]")
{
}

void PlatformCategoryCubit::push(PlatformCategoryState next)
{
    next.serial = state().serial + 1;
    emit(std::move(next));
}

struct PlatformCategoryCubit::CategoryPage : PagedAnswer<CategoryModel> {};

struct PlatformCategoryCubit::ListAccess {
    PlatformCategoryCubit *cubit;
    const PagedList<CategoryModel, PlatformCategoryQuery> &read() const { return cubit->state().list; }
    // Seen just before the rows of the same answer land.
    void answered(const CategoryPage &page) const { cubit->m_landingPages = page.totalPages; }
    void write(PagedList<CategoryModel, PlatformCategoryQuery> list) const
    {
        PlatformCategoryState next = cubit->state();
        if (list.isFirstLoad() || list.isRefreshing()) {
            next.status = PlatformCategoryStatus::loading;
            if (list.isFirstLoad())
                next.totalPages = 1;
        } else if (list.phase == PagedPhase::loaded) {
            next.status = PlatformCategoryStatus::loaded;
            next.totalPages = cubit->m_landingPages;
        } else if (list.isFailed()) {
            next.error = list.error;
            // A failed next page keeps the list loaded; a failed load counts.
            if (!next.list.isLoadingMore()) {
                next.status = PlatformCategoryStatus::error;
                ++next.loadFailures;
            }
        }
        next.list = std::move(list);
        cubit->push(std::move(next));
    }
};

Job<PlatformCategoryCubit::CategoryPage> PlatformCategoryCubit::fetchPage(PlatformCategoryQuery query, int page)
{
    const std::shared_ptr<ApiClient> client = m_client;
    const auto answer = co_await client->getOrdered<QJsonValue>(kPlatformCategoryPath, platformCategoryQuery(page, query));
    CategoryPage out;
    out.rows = platformCategoriesOf(answer.data);
    out.totalPages = answer.meta ? std::max(1, answer.meta->totalPages) : 1;
    co_return out;
}

auto PlatformCategoryCubit::pageFetcher()
{
    return [this](const PlatformCategoryQuery &query, int page, int) { return fetchPage(query, page); };
}

Job<> PlatformCategoryCubit::load(std::optional<QString> name, std::optional<Status> filterStatus)
{
    if (isClosed())
        co_return;
    m_asked = PlatformCategoryQuery{std::move(name), filterStatus};
    const PagedList<CategoryModel, PlatformCategoryQuery> &now = state().list;
    if (now.phase == PagedPhase::idle || now.isFirstLoad() || now.rows.isEmpty())
        co_await m_pages.first(this, m_asked, ListAccess{this}, pageFetcher());
    else
        co_await m_pages.refresh(this, ListAccess{this}, pageFetcher(), m_asked);
}

Job<bool> PlatformCategoryCubit::loadMore()
{
    if (isClosed())
        co_return false;
    const PagedList<CategoryModel, PlatformCategoryQuery> before = state().list;
    co_await m_pages.more(this, ListAccess{this}, pageFetcher());
    const PagedList<CategoryModel, PlatformCategoryQuery> &after = state().list;
    // False when nothing was asked, the page failed, or a newer load replaced the list.
    co_return after.phase == PagedPhase::loaded && after.query == before.query && after.page == before.page + 1
        && after.hasMore;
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
    co_await load(m_asked.name, m_asked.status);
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
    co_await load(m_asked.name, m_asked.status);
    PlatformCategoryState done = state();
    done.isMutating = false;
    push(done);
    co_return true;
}

} // namespace zv
