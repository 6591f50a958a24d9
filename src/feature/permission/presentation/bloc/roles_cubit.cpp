#include "feature/permission/presentation/bloc/roles_cubit.h"

#include "core/errors/error_message.h"
#include "core/utils/async.h"
#include "feature/permission/domain/repositories/roles_repository.h"

#include <QPointer>
#include <QTimer>

#include <exception>

namespace zv {

RolesCubit::RolesCubit(std::shared_ptr<RolesRepository> repository, int searchDebounceMs, QObject *parent)
    : Cubit(RolesInitial{}, parent), m_repository(std::move(repository)), m_searchTimer(makeTimer(searchDebounceMs, true))
{
    connect(m_searchTimer, &QTimer::timeout, this,
            [this] { detach(runSearch(m_pendingSearch), QStringLiteral("[Roles]")); });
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
    ++m_requests;
}

QCoro::Task<> RolesCubit::load()
{
    if (isClosed())
        co_return;
    cancelSearchDebounce();
    emit(RolesLoading{});
    co_await fetch(false, 1, std::nullopt, std::nullopt);
}

QCoro::Task<> RolesCubit::refresh()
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

QCoro::Task<> RolesCubit::filterByStatus(std::optional<QString> status)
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

QCoro::Task<> RolesCubit::search(QString text, bool immediate)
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

QCoro::Task<> RolesCubit::runSearch(std::optional<QString> text)
{
    if (isClosed())
        co_return;
    std::optional<QString> status;
    if (const auto *loaded = std::get_if<RolesLoaded>(&state()))
        status = loaded->status;
    emit(RolesLoading{});
    co_await fetch(false, 1, text, status);
}

QCoro::Task<> RolesCubit::loadMore()
{
    if (isClosed())
        co_return;
    cancelSearchDebounce();
    const auto *loaded = std::get_if<RolesLoaded>(&state());
    if (!loaded || !loaded->hasMore)
        co_return;
    co_await fetch(true, loaded->page + 1, loaded->search, loaded->status);
}

QCoro::Task<> RolesCubit::fetch(bool append, int page, std::optional<QString> search, std::optional<QString> status)
{
    const int request = ++m_requests;
    QPointer<RolesCubit> self(this);
    std::shared_ptr<RolesRepository> repository = m_repository;
    RoleListPage answer;
    std::exception_ptr failure;
    try {
        answer = co_await repository->listRoles(RoleListQuery{page, pageSize, search, status});
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || isClosed() || request != m_requests)
        co_return;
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
