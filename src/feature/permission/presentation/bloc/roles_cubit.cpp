#include "feature/permission/presentation/bloc/roles_cubit.h"

#include "core/errors/error_message.h"
#include "feature/permission/domain/repositories/roles_repository.h"

#include <QTimer>

#include <exception>

namespace zv {

RolesCubit::RolesCubit(std::shared_ptr<RolesRepository> repository, int searchDebounceMs, QObject *parent)
    : Cubit(RolesInitial{}, parent), m_repository(std::move(repository)), m_searchTimer(makeTimer(searchDebounceMs, true))
{
    connect(m_searchTimer, &QTimer::timeout, this,
            [this] { (void)runSearch(m_pendingSearch); });
}

bool RolesCubit::searchPending() const
{
    return m_searchTimer->isActive();
}

void RolesCubit::cancelSearchDebounce()
{
    m_searchTimer->stop();
    m_pendingSearch.reset();
}

void RolesCubit::onClose()
{
    cancelSearchDebounce();
}

Job<> RolesCubit::load()
{
    if (isClosed())
        co_return;
    cancelSearchDebounce();
    emit(RolesLoading{});
    co_await fetch(false, 1, std::nullopt, std::nullopt);
}

Job<> RolesCubit::refresh()
{
    if (isClosed())
        co_return;
    cancelSearchDebounce();
    std::optional<QString> search;
    std::optional<QString> status;
    if (const auto *loaded = std::get_if<RolesLoaded>(&state())) {
        search = loaded->search;
        status = loaded->status;
    }
    emit(RolesLoading{});
    co_await fetch(false, 1, search, status);
}

Job<> RolesCubit::filterByStatus(std::optional<QString> status)
{
    if (isClosed())
        co_return;
    cancelSearchDebounce();
    std::optional<QString> search;
    if (const auto *loaded = std::get_if<RolesLoaded>(&state()))
        search = loaded->search;
    emit(RolesLoading{});
    co_await fetch(false, 1, search, status);
}

Job<> RolesCubit::search(QString text, bool immediate)
{
    if (isClosed())
        co_return;
    const QString trimmed = text.trimmed();
    const std::optional<QString> wanted = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    if (const auto *loaded = std::get_if<RolesLoaded>(&state()); loaded && loaded->search == wanted) {
        cancelSearchDebounce();
        co_return;
    }
    cancelSearchDebounce();
    if (immediate) {
        co_await runSearch(wanted);
        co_return;
    }
    m_pendingSearch = wanted;
    m_searchTimer->start();
}

Job<> RolesCubit::runSearch(std::optional<QString> text)
{
    if (isClosed())
        co_return;
    std::optional<QString> status;
    if (const auto *loaded = std::get_if<RolesLoaded>(&state()))
        status = loaded->status;
    emit(RolesLoading{});
    co_await fetch(false, 1, text, status);
}

Job<> RolesCubit::loadMore()
{
    if (isClosed())
        co_return;
    cancelSearchDebounce();
    const auto *loaded = std::get_if<RolesLoaded>(&state());
    if (!loaded || !loaded->hasMore)
        co_return;
    co_await fetch(true, loaded->page + 1, loaded->search, loaded->status);
}

Job<> RolesCubit::fetch(bool append, int page, std::optional<QString> search, std::optional<QString> status)
{
    std::shared_ptr<RolesRepository> repository = m_repository;
    RoleListPage answer;
    std::exception_ptr failure;
    try {
        // Every request, a next page too, replaces the one before.
        answer = co_await m_loads.start(repository->listRoles(RoleListQuery{page, pageSize, search, status}));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        emit(RolesError{errorMessage(failure)});
        co_return;
    }
    QList<Role> roles;
    if (const auto *loaded = std::get_if<RolesLoaded>(&state()); append && loaded)
        roles = loaded->roles;
    const bool hasMore = answer.data.size() >= pageSize;
    roles.append(answer.data);
    emit(RolesLoaded{roles, hasMore, page, search, status});
}

} // namespace zv
