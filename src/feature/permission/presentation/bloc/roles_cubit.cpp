/*
 * Keeps a paged list of roles under a search text and a status filter. load, refresh, filter and
 * search all end in start(), which asks the shared page loader for a first page; loadMore and
 * changes made elsewhere use the same loader on the list held. The loader reads and writes that
 * list through ListAccess, which turns every write into a state. Typed text waits in
 * m_pendingSearch until the timer fires or another request cancels it.
 */
#include "feature/permission/presentation/bloc/roles_cubit.h"

#include "core/errors/error_message.h"
#include "feature/permission/domain/repositories/roles_repository.h"
#include "shared/bloc/change_follower.h"

#include <QTimer>


namespace zv {

RolesCubit::RolesCubit(std::shared_ptr<RolesRepository> repository, int searchDebounceMs, QObject *parent)
    : Cubit(RolesInitial{}, parent), m_repository(std::move(repository)), m_searchTimer(makeTimer(searchDebounceMs, true))
{
    // Only role records are followed; takeChanges answers each batch by reading the shown pages
    // again.
    m_changes = new ChangeFollower(this, {RecordKind::role},
                                   [this](QList<RecordChange> changes) { return takeChanges(std::move(changes)); });
    connect(m_searchTimer, &QTimer::timeout, this,
            [this] { (void)runSearch(m_pendingSearch); });
}

bool RolesCubit::searchPending() const
{
    return m_searchTimer->isActive();
}

void RolesCubit::cancelSearchDebounce()
{
    // Timer and text are cleared together, so no old text is left behind for a later run.
    m_searchTimer->stop();
    m_pendingSearch.reset();
}

void RolesCubit::onClose()
{
    // A waiting search must not fire once the holder is closed.
    cancelSearchDebounce();
    m_pages.drop();
}

// The holder keeps the list; the state shows it: a first page on its way as loading, a
// failure as the error in place of the list, anything else as the loaded list.
struct RolesCubit::ListAccess {
    RolesCubit *cubit;
    const RolesList &read() const { return cubit->m_list; }
    void write(RolesList list) const
    {
        // The held list is set before the emit, so whoever reacts to the new state finds the
        // loader's list already in step with it.
        cubit->m_list = list;
        if (list.isFirstLoad())
            cubit->emit(RolesLoading{});
        else if (list.isFailed())
            cubit->emit(RolesError{list.error.value_or(QString())});
        else
            cubit->emit(RolesLoaded{std::move(list)});
    }
};

RolesQuery RolesCubit::shownQuery() const
{
    if (const auto *loaded = std::get_if<RolesLoaded>(&state()))
        return loaded->list.query;
    return {};
}

Job<> RolesCubit::start(RolesQuery query)
{
    // The repository is captured by shared pointer, so a page request does not depend on this
    // holder for it.
    const auto pages = [repository = m_repository](RolesQuery asked, int page, int size) {
        return roleListRows(repository, RoleListQuery{page, size, std::move(asked.search), std::move(asked.status)});
    };
    co_await m_pages.first(this, std::move(query), ListAccess{this}, pages);
}

Job<> RolesCubit::load()
{
    if (isClosed())
        co_return;
    cancelSearchDebounce();
    co_await start(RolesQuery{});
}

Job<> RolesCubit::refresh()
{
    if (isClosed())
        co_return;
    cancelSearchDebounce();
    co_await start(shownQuery());
}

Job<> RolesCubit::filterByStatus(std::optional<QString> status)
{
    if (isClosed())
        co_return;
    cancelSearchDebounce();
    // Only the status is replaced; the search text of the shown list stays in force.
    RolesQuery query = shownQuery();
    query.status = std::move(status);
    co_await start(std::move(query));
}

Job<> RolesCubit::search(QString text, bool immediate)
{
    if (isClosed())
        co_return;
    const QString trimmed = text.trimmed();
    const std::optional<QString> wanted = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    // Text that matches the shown list needs no request. With "ad" shown, typing "adm" and then
    // going back to "ad" in time cancels the wait for "adm" and leaves the list alone.
    if (const auto *loaded = std::get_if<RolesLoaded>(&state()); loaded && loaded->search() == wanted) {
        cancelSearchDebounce();
        co_return;
    }
    cancelSearchDebounce();
    if (immediate) {
        co_await runSearch(wanted);
        co_return;
    }
    // The timer was stopped just above, so every keystroke starts the full wait again and only the
    // last text is searched.
    m_pendingSearch = wanted;
    m_searchTimer->start();
}

Job<> RolesCubit::runSearch(std::optional<QString> text)
{
    if (isClosed())
        co_return;
    // The query is taken when the search runs, not when the text was typed, so it carries the
    // status shown at that moment.
    RolesQuery query = shownQuery();
    query.search = std::move(text);
    co_await start(std::move(query));
}

Job<> RolesCubit::loadMore()
{
    if (isClosed())
        co_return;
    cancelSearchDebounce();
    // A further page makes sense only below a list that is shown, not while a first page loads or
    // an error stands in its place.
    if (!std::holds_alternative<RolesLoaded>(state()))
        co_return;
    const auto pages = [repository = m_repository](RolesQuery asked, int page, int size) {
        return roleListRows(repository, RoleListQuery{page, size, std::move(asked.search), std::move(asked.status)});
    };
    co_await m_pages.more(this, ListAccess{this}, pages);
}

bool RolesCubit::followingChange() const
{
    return m_changes->isBusy();
}

// A role changed elsewhere (its detail page): the pages shown are read again quietly, under the
// same search and status.
Job<> RolesCubit::takeChanges(QList<RecordChange> changes)
{
    (void)changes;
    const auto pages = [repository = m_repository](RolesQuery asked, int page, int size) {
        return roleListRows(repository, RoleListQuery{page, size, std::move(asked.search), std::move(asked.status)});
    };
    co_await m_pages.reread(this, ListAccess{this}, pages);
}

} // namespace zv
