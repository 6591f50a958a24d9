#include "feature/staff/presentation/cubit/store_users_cubit.h"

#include "core/errors/error_message.h"
#include "feature/staff/domain/repositories/store_users_repository.h"

#include <QTimer>

#include <exception>

namespace zv::staff {

StoreUsersCubit::StoreUsersCubit(std::shared_ptr<StoreUsersRepository> repository, int searchDebounceMs, QObject *parent)
    : Cubit(StoreUsersInitial{}, parent), m_repository(std::move(repository)), m_searchTimer(makeTimer(searchDebounceMs, true))
{
    connect(m_searchTimer, &QTimer::timeout, this,
            [this] { (void)runSearch(m_pendingSearch); });
}

bool StoreUsersCubit::searchPending() const
{
    return m_searchTimer->isActive();
}

void StoreUsersCubit::cancelSearchDebounce()
{
    m_searchTimer->stop();
    m_pendingSearch.reset();
}

void StoreUsersCubit::onClose()
{
    cancelSearchDebounce();
}

Job<> StoreUsersCubit::load()
{
    if (isClosed())
        co_return;
    cancelSearchDebounce();
    emit(StoreUsersLoading{});
    std::shared_ptr<StoreUsersRepository> repository = m_repository;
    QList<StoreRoleWithPermissions> roles;
    try {
        roles = (co_await repository->getRolePermissionCatalog()).roles;
    } catch (...) {
        // The creation sheet and the detail page gather their own roles.
        roles.clear();
    }
    m_roles = roles;
    co_await fetch(false, 1, std::nullopt, std::nullopt);
}

Job<> StoreUsersCubit::refresh()
{
    if (isClosed())
        co_return;
    cancelSearchDebounce();
    std::optional<QString> search;
    std::optional<QString> status;
    if (const auto *loaded = std::get_if<StoreUsersLoaded>(&state())) {
        search = loaded->search;
        status = loaded->status;
    }
    emit(StoreUsersLoading{});
    co_await fetch(false, 1, search, status);
}

Job<> StoreUsersCubit::loadMore()
{
    if (isClosed())
        co_return;
    cancelSearchDebounce();
    const auto *loaded = std::get_if<StoreUsersLoaded>(&state());
    if (!loaded || !loaded->hasMore)
        co_return;
    co_await fetch(true, loaded->page + 1, loaded->search, loaded->status);
}

Job<> StoreUsersCubit::search(QString text, bool immediate)
{
    if (isClosed())
        co_return;
    const QString trimmed = text.trimmed();
    const std::optional<QString> wanted = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    const auto *loaded = std::get_if<StoreUsersLoaded>(&state());
    cancelSearchDebounce();
    if (loaded && loaded->search == wanted)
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
    std::optional<QString> status;
    if (const auto *loaded = std::get_if<StoreUsersLoaded>(&state()))
        status = loaded->status;
    emit(StoreUsersLoading{});
    co_await fetch(false, 1, text, status);
}

Job<> StoreUsersCubit::filterByStatus(std::optional<QString> status)
{
    if (isClosed())
        co_return;
    cancelSearchDebounce();
    std::optional<QString> search;
    if (const auto *loaded = std::get_if<StoreUsersLoaded>(&state()))
        search = loaded->search;
    emit(StoreUsersLoading{});
    co_await fetch(false, 1, search, status);
}

Job<> StoreUsersCubit::fetch(bool append, int page, std::optional<QString> search,
                             std::optional<QString> status)
{
    std::shared_ptr<StoreUsersRepository> repository = m_repository;
    QList<StoreUser> rows;
    std::exception_ptr failure;
    try {
        rows = co_await m_requests.start(repository->getStoreUsers(page, search, status));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        emit(StoreUsersError{errorMessage(failure)});
        co_return;
    }
    QList<StoreUser> users;
    if (const auto *loaded = std::get_if<StoreUsersLoaded>(&state()); append && loaded)
        users = loaded->users;
    const bool hasMore = rows.size() >= pageSize;
    users.append(rows);
    emit(StoreUsersLoaded{users, m_roles, hasMore, page, status, search});
}

} // namespace zv::staff
