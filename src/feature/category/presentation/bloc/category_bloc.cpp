#include "feature/category/presentation/bloc/category_bloc.h"

#include "core/errors/error_message.h"

#include <QSet>
#include <QStringList>

#include <exception>

namespace zv {

namespace {

QString categoryStatusName(CategoryStatus status)
{
    switch (status) {
    case CategoryStatus::initial:
        return QStringLiteral("initial");
    case CategoryStatus::loading:
        return QStringLiteral("loading");
    case CategoryStatus::success:
        return QStringLiteral("success");
    case CategoryStatus::failure:
        return QStringLiteral("failure");
    }
    return {};
}

QString categoryFlag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QString CategoryState::toString() const
{
    QStringList names;
    for (const CategoryModel &c : categories)
        names.append(c.id);
    return QStringLiteral("CategoryState(status: %1, categories: [%2], errorMessage: %3, formStatus: %4, "
                          "hasReachedMax: %5, isFetchingMore: %6)")
        .arg(categoryStatusName(status), names.join(QStringLiteral(", ")),
             errorMessage.value_or(QStringLiteral("null")), categoryStatusName(formStatus),
             categoryFlag(hasReachedMax), categoryFlag(isFetchingMore));
}

QString categoryEventText(const CategoryEvent &event)
{
    if (const auto *fetch = std::get_if<FetchCategories>(&event))
        return QStringLiteral("FetchCategories(query: ")
            + (fetch->query ? fetch->query->toString() : QStringLiteral("null"))
            + QStringLiteral(", includePlatform: ") + categoryFlag(fetch->includePlatform) + u')';
    if (const auto *create = std::get_if<CreateCategory>(&event))
        return QStringLiteral("CreateCategory(request: ") + create->request.toString() + u')';
    const auto &update = std::get<UpdateCategory>(event);
    return QStringLiteral("UpdateCategory(id: ") + update.id + QStringLiteral(", request: ")
        + update.request.toString() + u')';
}

CategoryBloc::CategoryBloc(std::shared_ptr<CategoryRepository> repository, QObject *parent)
    : Bloc(CategoryState{}, parent), m_repository(std::move(repository))
{
}

QList<CategoryModel> CategoryBloc::dedupById(const QList<CategoryModel> &categories)
{
    QSet<QString> seen;
    QList<CategoryModel> out;
    out.reserve(categories.size());
    for (const CategoryModel &c : categories) {
        if (seen.contains(c.id))
            continue;
        seen.insert(c.id);
        out.append(c);
    }
    return out;
}

Job<> CategoryBloc::onEvent(CategoryEvent event)
{
    if (auto *fetchEvent = std::get_if<FetchCategories>(&event))
        co_await fetch(std::move(*fetchEvent));
    else
        co_await save(std::move(event));
}

Job<> CategoryBloc::fetch(FetchCategories event)
{
    const CategoryListQuery query = event.query.value_or(CategoryListQuery{});
    const bool firstPage = query.page == 1;
    CategoryState start = state();
    if (firstPage) {
        start.status = CategoryStatus::loading;
        start.hasReachedMax = false;
        start.isFetchingMore = false;
    } else {
        if (start.hasReachedMax || start.isFetchingMore)
            co_return;
        start.isFetchingMore = true;
    }
    emit(start);

    std::optional<QList<CategoryModel>> platform;
    std::optional<QList<CategoryModel>> page;
    QString failure;
    // A first page that a newer one has overtaken no longer decides anything; further pages
    // are never dropped.
    try {
        if (firstPage && event.includePlatform) {
            CategoryListQuery platformQuery;
            platformQuery.name = query.name;
            platformQuery.isLeaf = query.isLeaf;
            platformQuery.status = query.status;
            platformQuery.categoryType = CategoryType::platform;
            platformQuery.limit = 100;
            platform = co_await m_firstPages.start(m_repository->getCategories(platformQuery));
            page = co_await m_firstPages.join(m_repository->getCategories(query));
        } else if (firstPage) {
            page = co_await m_firstPages.start(m_repository->getCategories(query));
        } else {
            page = co_await m_repository->getCategories(query);
        }
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    }
    CategoryState next = state();
    next.isFetchingMore = false;
    if (!page) {
        next.status = CategoryStatus::failure;
        next.errorMessage = failure;
        emit(next);
        co_return;
    }
    QList<CategoryModel> combined = firstPage ? platform.value_or(QList<CategoryModel>()) : next.categories;
    combined.append(*page);
    next.categories = dedupById(combined);
    next.hasReachedMax = page->size() < query.limit;
    next.status = CategoryStatus::success;
    emit(next);
}

Job<> CategoryBloc::save(CategoryEvent event)
{
    CategoryState start = state();
    start.formStatus = CategoryStatus::loading;
    emit(start);

    bool saved = false;
    QString failure;
    try {
        if (auto *create = std::get_if<CreateCategory>(&event)) {
            co_await m_repository->createCategory(create->request);
        } else {
            auto &update = std::get<UpdateCategory>(event);
            co_await m_repository->updateCategory(update.id, update.request);
        }
        saved = true;
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    }
    CategoryState next = state();
    if (saved) {
        next.formStatus = CategoryStatus::success;
        emit(next);
        add(FetchCategories{});
    } else {
        next.formStatus = CategoryStatus::failure;
        next.errorMessage = failure;
        emit(next);
    }
}

} // namespace zv
