/*
 * Drives the staff list by turning page loads, searches, filters and outside changes into the
 * states the page draws. A load, refresh, search or filter ends in start(), which asks the paged
 * loader for a first page; further pages and quiet rereads use other calls of the same loader. The
 * loader reads and writes the list through ListAccess, and each write emits the matching state.
 * User actions stop the search timer before they go on, so a waiting search does not fire after
 * them.
 */
#include "feature/staff/presentation/cubit/store_users_cubit.h"

#include "core/errors/error_message.h"
#include "feature/staff/domain/repositories/store_users_repository.h"
#include "shared/bloc/change_follower.h"

#include <QTimer>


namespace zv::staff {

// m_list and m_pages are declared after m_changes, so they do not exist yet while the follower is
// built; its callback uses them and must run later.
StoreUsersCubit::StoreUsersCubit(std::shared_ptr<StoreUsersRepository> repository, int searchDebounceMs, QObject *parent)
    : Cubit(StoreUsersInitial{}, parent), m_repository(std::move(repository)), m_searchTimer(makeTimer(searchDebounceMs, true)),
      m_changes(new ChangeFollower(this, {RecordKind::staffUser, RecordKind::role},
                                   [this](QList<RecordChange> changes) { return takeChanges(std::move(changes)); }))
{
    connect(m_searchTimer, &QTimer::timeout, this,
            [this] { (void)runSearch(m_pendingSearch); });
}

bool StoreUsersCubit::searchPending() const
{
    // The timer is asked, not m_pendingSearch: an empty pending text is also a real request, the
    // one that clears the search.
    return m_searchTimer->isActive();
}

bool StoreUsersCubit::followingChange() const
{
    return m_changes->isBusy();
}

void StoreUsersCubit::cancelSearchDebounce()
{
    m_searchTimer->stop();
    m_pendingSearch.reset();
}

void StoreUsersCubit::onClose()
{
    cancelSearchDebounce();
    m_pages.drop();
}

// The holder keeps the list; the state shows it: a first page on its way as loading, a
// failure as the error in place of the list, anything else as the loaded list.
struct StoreUsersCubit::ListAccess {
    StoreUsersCubit *cubit;
    const StoreUsersList &read() const { return cubit->m_list; }
    void write(StoreUsersList list) const
    {
        // Stored before the emit, so a listener that calls back in finds the new list; the move
        // below empties just the parameter.
        cubit->m_list = list;
        if (list.isFirstLoad())
            cubit->emit(StoreUsersLoading{});
        else if (list.isFailed())
            cubit->emit(StoreUsersError{list.error.value_or(QString())});
        else
            cubit->emit(StoreUsersLoaded{std::move(list), cubit->m_roles});
    }
};

StoreUsersQuery StoreUsersCubit::shownQuery() const
{
    if (const auto *loaded = std::get_if<StoreUsersLoaded>(&state()))
        return loaded->list.query;
    return {};
}

Job<> StoreUsersCubit::start(StoreUsersQuery query)
{
    // The query comes back as `asked`, so a page is fetched with the query it belongs to. The
    // repository is captured by shared pointer and outlives the wait.
    const auto pages = [repository = m_repository](StoreUsersQuery asked, int page, int) {
        return repository->getStoreUsers(page, asked.search, asked.status);
    };
    co_await m_pages.first(this, std::move(query), ListAccess{this}, pages);
}

Job<> StoreUsersCubit::load()
{
    if (isClosed())
        co_return;
    cancelSearchDebounce();
    // Emitted here because the role catalogue is read first; start() would show loading only after
    // that.
    emit(StoreUsersLoading{});
    std::shared_ptr<StoreUsersRepository> repository = m_repository;
    QList<StoreRoleWithPermissions> roles;
    try {
        roles = (co_await repository->getRolePermissionCatalog()).roles;
    } catch (...) {
        // The creation sheet and the detail page gather their own roles.
        roles.clear();
    }
    // Set before start(), since ListAccess copies m_roles into the loaded state.
    m_roles = roles;
    co_await start(StoreUsersQuery{});
}

Job<> StoreUsersCubit::refresh()
{
    if (isClosed())
        co_return;
    cancelSearchDebounce();
    co_await start(shownQuery());
}

Job<> StoreUsersCubit::loadMore()
{
    if (isClosed())
        co_return;
    cancelSearchDebounce();
    if (!std::holds_alternative<StoreUsersLoaded>(state()))
        co_return;
    const auto pages = [repository = m_repository](StoreUsersQuery asked, int page, int) {
        return repository->getStoreUsers(page, asked.search, asked.status);
    };
    co_await m_pages.more(this, ListAccess{this}, pages);
}

Job<> StoreUsersCubit::search(QString text, bool immediate)
{
    if (isClosed())
        co_return;
    const QString trimmed = text.trimmed();
    // Blank text means no search: "  an " asks for "an", while "   " asks for none.
    const std::optional<QString> wanted = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    const auto *loaded = std::get_if<StoreUsersLoaded>(&state());
    // Stopped before the comparison: with "an" shown, typing "ann" and going back to "an" drops
    // the waiting "ann" and fetches nothing.
    cancelSearchDebounce();
    if (loaded && loaded->search() == wanted)
        co_return;
    if (immediate) {
        co_await runSearch(wanted);
        co_return;
    }
    m_pendingSearch = wanted;
    m_searchTimer->start();
}

Job<> StoreUsersCubit::runSearch(std::optional<QString> text)
{
    if (isClosed())
        co_return;
    StoreUsersQuery query = shownQuery();
    // Only the search text is replaced; the status filter of the shown list stays.
    query.search = std::move(text);
    co_await start(std::move(query));
}

Job<> StoreUsersCubit::filterByStatus(std::optional<QString> status)
{
    if (isClosed())
        co_return;
    cancelSearchDebounce();
    StoreUsersQuery query = shownQuery();
    query.status = std::move(status);
    co_await start(std::move(query));
}

// An account changed elsewhere (its detail, say): the pages shown are read again quietly under
// the same search and filter, so a suspended account leaves an "Active" filter and shows its
// new status in place.
Job<> StoreUsersCubit::takeChanges(QList<RecordChange> changes)
{
    (void)changes;
    if (!std::holds_alternative<StoreUsersLoaded>(state()))
        co_return;
    const auto pages = [repository = m_repository](StoreUsersQuery asked, int page, int) {
        return repository->getStoreUsers(page, asked.search, asked.status);
    };
    co_await m_pages.reread(this, ListAccess{this}, pages);
}

} // namespace zv::staff
