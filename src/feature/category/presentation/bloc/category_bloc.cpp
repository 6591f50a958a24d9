/*
 * Turns category events into states for the list and for the form. A fetch goes through the paged
 * loader, which reads and writes the list through ListAccess and gets its rows from storePage. A
 * create or update runs in save, which reports through formStatus and after a success adds a plain
 * fetch so that the list is read again. Changes made elsewhere come in through the change follower
 * and reread the pages in view; m_withPlatform carries the choice of the last first-page fetch
 * over to that reread.
 */
#include "feature/category/presentation/bloc/category_bloc.h"

#include "core/errors/error_message.h"
#include "shared/bloc/change_follower.h"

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
    // Reached only by a value outside the four enumerators, which gives a null text.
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
    for (const CategoryModel &c : list.rows)
        names.append(c.id);
    // The multi-argument arg fills all six markers in one pass, so an id or an error text that
    // itself contains %1 is left as it is.
    return QStringLiteral("CategoryState(status: %1, categories: [%2], errorMessage: %3, formStatus: %4, "
                          "hasReachedMax: %5, isFetchingMore: %6)")
        .arg(categoryStatusName(status), names.join(QStringLiteral(", ")),
             errorMessage.value_or(QStringLiteral("null")), categoryStatusName(formStatus),
             categoryFlag(hasReachedMax()), categoryFlag(isFetchingMore()));
}

QString categoryEventText(const CategoryEvent &event)
{
    if (const auto *fetch = std::get_if<FetchCategories>(&event))
        return QStringLiteral("FetchCategories(query: ")
            + (fetch->query ? fetch->query->toString() : QStringLiteral("null"))
            + QStringLiteral(", includePlatform: ") + categoryFlag(fetch->includePlatform) + u')';
    if (const auto *create = std::get_if<CreateCategory>(&event))
        return QStringLiteral("CreateCategory(request: ") + create->request.toString() + u')';
    // Of the three alternatives only UpdateCategory is left here. std::get throws on any other, so
    // a new event type needs its own branch above.
    const auto &update = std::get<UpdateCategory>(event);
    return QStringLiteral("UpdateCategory(id: ") + update.id + QStringLiteral(", request: ")
        + update.request.toString() + u')';
}

CategoryBloc::CategoryBloc(std::shared_ptr<CategoryRepository> repository, QObject *parent)
    : Bloc(CategoryState{}, parent), m_repository(std::move(repository))
{
    m_changes = new ChangeFollower(this, {RecordKind::category},
                                   [this](QList<RecordChange> changes) { return takeChanges(std::move(changes)); });
}

QList<CategoryModel> CategoryBloc::dedupById(const QList<CategoryModel> &categories)
{
    // One pass with a set of the ids seen: ids a, b, a give a, b. Rows with an empty id count as
    // duplicates of one another, so only the first of them stays.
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

// The loader's access to the list inside the bloc's state. write derives the status from the list,
// testing first load or refresh, then failure, then loaded; a list in none of these leaves the
// status as it was.
struct CategoryBloc::ListAccess {
    CategoryBloc *bloc;
    const PagedList<CategoryModel, CategoryListQuery> &read() const { return bloc->state().list; }
    void write(PagedList<CategoryModel, CategoryListQuery> list) const
    {
        // Starting from a copy of the current state keeps formStatus, so a list write does not
        // disturb a save under way.
        CategoryState next = bloc->state();
        if (list.isFirstLoad() || list.isRefreshing())
            next.status = CategoryStatus::loading;
        else if (list.isFailed()) {
            next.status = CategoryStatus::failure;
            next.errorMessage = list.error;
        } else if (list.phase == PagedPhase::loaded)
            next.status = CategoryStatus::success;
        // A platform category may come again on a store page: the first occurrence stays.
        list.rows = dedupById(list.rows);
        next.list = std::move(list);
        bloc->emit(std::move(next));
    }
};

Job<PagedAnswer<CategoryModel>> CategoryBloc::storePage(CategoryListQuery asked, bool includePlatform)
{
    QList<CategoryModel> rows;
    if (includePlatform) {
        // The platform query takes over the name, leaf and status filters, but neither the page
        // nor the sorting of the store query.
        CategoryListQuery platformQuery;
        platformQuery.name = asked.name;
        platformQuery.isLeaf = asked.isLeaf;
        platformQuery.status = asked.status;
        platformQuery.categoryType = CategoryType::platform;
        platformQuery.limit = 100;
        rows = co_await m_repository->getCategories(platformQuery);
    }
    const QList<CategoryModel> page = co_await m_repository->getCategories(asked);
    rows.append(page);
    // The end of the list follows the store's page alone, never the platform's rows before it.
    const bool last = page.size() < asked.limit;
    // The second value is the asked page when the store's page came back short, else the one after
    // it: with a limit of 20, page 2 gives 3 for 20 rows and 2 for 7 rows. A total that is an
    // exact multiple of the limit therefore costs one more request, which finds nothing.
    co_return PagedAnswer<CategoryModel>{rows, last ? asked.page : asked.page + 1, std::nullopt};
}

// Picks one of three loader calls: more for a page above 1, refresh for page 1 of the query
// already shown with rows, first for the rest. more receives neither the query nor its page
// number, so only the fact that the page is above 1 counts.
Job<> CategoryBloc::fetch(FetchCategories event)
{
    CategoryListQuery query = event.query.value_or(CategoryListQuery{});
    const bool includePlatform = event.includePlatform && query.page <= 1;
    // Only a first page changes the remembered choice; otherwise asking for page 2 would lose the
    // platform's rows at the next reread.
    if (query.page <= 1)
        m_withPlatform = includePlatform;
    const auto pages = [this, includePlatform](CategoryListQuery asked, int number, int) {
        asked.page = number;
        return storePage(std::move(asked), includePlatform);
    };
    if (query.page > 1) {
        co_await m_pages.more(this, ListAccess{this}, pages);
        co_return;
    }
    query.page = 1;
    if (query == state().list.query && !state().list.rows.isEmpty())
        co_await m_pages.refresh(this, ListAccess{this}, pages);
    else
        co_await m_pages.first(this, std::move(query), ListAccess{this}, pages);
}

Job<> CategoryBloc::save(CategoryEvent event)
{
    CategoryState start = state();
    start.formStatus = CategoryStatus::loading;
    emit(start);

    // The outcome is kept in locals and emitted after the try block, when the own-write guard has
    // already ended.
    bool saved = false;
    QString failure;
    try {
        // This bloc reads its own save back; the notice tells the other pages.
        const auto own = m_changes->ownWrite();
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
    // Read again after the await: a list page may have landed meanwhile, and emitting start would
    // put the older list back.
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

bool CategoryBloc::followingChange() const
{
    return m_changes->isBusy();
}

// A category saved elsewhere: the pages shown are read again quietly, under the same query.
Job<> CategoryBloc::takeChanges(QList<RecordChange> changes)
{
    (void)changes;
    // Copied before the reread, so that a fetch handled meanwhile cannot change the choice between
    // two pages.
    const bool withPlatform = m_withPlatform;
    // A reread may ask for several pages. Without the test on the number each of them would bring
    // the platform's rows again.
    const auto pages = [this, withPlatform](CategoryListQuery asked, int number, int) {
        asked.page = number;
        return storePage(std::move(asked), withPlatform && number == 1);
    };
    co_await m_pages.reread(this, ListAccess{this}, pages);
}

} // namespace zv
