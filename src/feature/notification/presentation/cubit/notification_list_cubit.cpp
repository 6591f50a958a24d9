#include "feature/notification/presentation/cubit/notification_list_cubit.h"

#include "core/errors/error_message.h"
#include "feature/notification/domain/repositories/notification_repository.h"
#include "feature/notification/presentation/cubit/notification_badge_cubit.h"

#include <QDateTime>
#include <QDebug>

#include <algorithm>
#include <exception>

namespace zv {

namespace {
void logFailure(const char *operation, const std::exception &e)
{
    qInfo().noquote() << QStringLiteral("[NotificationList]") << operation << "failed:" << QString::fromUtf8(e.what());
}
} // namespace

bool notificationTabShows(NotificationTab tab, NotificationCategory category)
{
    switch (tab) {
    case NotificationTab::all:
    case NotificationTab::unread:
        return true;
    case NotificationTab::order:
        return category == NotificationCategory::order;
    case NotificationTab::system:
        return category != NotificationCategory::order && category != NotificationCategory::promo;
    }
    return true;
}

NotificationListCubit::NotificationListCubit(std::shared_ptr<NotificationRepository> repository,
                                             std::shared_ptr<NotificationBadgeCubit> badge, QObject *parent)
    : Cubit(NotificationListState{}, parent), m_repository(std::move(repository)), m_badge(std::move(badge))
{
}

NotificationListCubit::~NotificationListCubit() = default;

std::optional<bool> NotificationListCubit::isReadFilter() const
{
    return state().tab == NotificationTab::unread ? std::optional<bool>(false) : std::nullopt;
}

QList<NotificationItem> NotificationListCubit::filterClient(const QList<NotificationItem> &items) const
{
    QList<NotificationItem> kept;
    for (const NotificationItem &item : items) {
        if (notificationTabShows(state().tab, item.category()))
            kept.append(item);
    }
    return kept;
}

Job<> NotificationListCubit::load(bool refresh)
{
    NotificationListState start = state();
    if (refresh) {
        start.refreshing = true;
        start.error.reset();
        emit(start);
    } else if (start.items.isEmpty()) {
        start.initialLoading = true;
        start.error.reset();
        emit(start);
    }
    const NotificationTab tab = state().tab;
    const auto filter = isReadFilter();
    const auto repository = m_repository;
    try {
        const NotificationPageResult page = co_await repository->list(filter, NotificationRepository::pageSize, 1);
        // An answer for a tab that is no longer selected belongs to no one.
        if (state().tab != tab)
            co_return;
        NotificationListState next = state();
        next.initialLoading = false;
        next.refreshing = false;
        next.items = filterClient(page.items);
        next.page = page.page;
        next.totalPages = page.totalPages;
        next.total = page.total;
        next.unreadCount = page.unreadCount;
        next.error.reset();
        emit(next);
    } catch (const std::exception &e) {
        logFailure("load", e);
        if (state().tab != tab)
            co_return;
        NotificationListState failed = state();
        failed.initialLoading = false;
        failed.refreshing = false;
        failed.error = errorMessage(e);
        emit(failed);
    }
}

Job<> NotificationListCubit::loadMore()
{
    if (state().loadingMore || !state().hasMorePages())
        co_return;
    NotificationListState start = state();
    start.loadingMore = true;
    emit(start);
    const NotificationTab tab = state().tab;
    const int nextPage = state().page + 1;
    const auto filter = isReadFilter();
    const auto repository = m_repository;
    try {
        const NotificationPageResult page =
            co_await repository->list(filter, NotificationRepository::pageSize, nextPage);
        NotificationListState next = state();
        next.loadingMore = false;
        if (next.tab == tab) {
            next.items.append(filterClient(page.items));
            next.page = page.page;
            next.totalPages = page.totalPages;
            next.total = page.total;
            next.unreadCount = page.unreadCount;
        }
        emit(next);
    } catch (const std::exception &e) {
        logFailure("loadMore", e);
        NotificationListState failed = state();
        failed.loadingMore = false;
        if (failed.tab == tab)
            failed.error = errorMessage(e);
        emit(failed);
    }
}

Job<> NotificationListCubit::setTab(NotificationTab tab)
{
    if (tab == state().tab)
        co_return;
    NotificationListState next = state();
    next.tab = tab;
    next.items.clear();
    next.page = 1;
    next.totalPages = 0;
    emit(next);
    co_await load(false);
}

void NotificationListCubit::setRowsRead(const QString &id, bool read)
{
    NotificationListState next = state();
    const QDateTime now = QDateTime::currentDateTime();
    for (NotificationItem &row : next.items) {
        if (row.id == id)
            row = read ? row.copyWith(true, now) : row.copyWith(false);
    }
    if (read)
        next.unreadCount = std::max(0, next.unreadCount - 1);
    emit(next);
}

Job<> NotificationListCubit::markAsRead(NotificationItem item)
{
    if (item.isRead)
        co_return;
    setRowsRead(item.id, true);
    if (m_badge)
        m_badge->onMarkRead(item.category());
    // True when refused, once the badge took the service's word: the badge outlives the inbox, so
    // it is put right even when the inbox has closed meanwhile.
    auto mark = [](std::shared_ptr<NotificationRepository> repository, std::shared_ptr<NotificationBadgeCubit> badge,
                   QString id) -> QCoro::Task<bool> {
        try {
            co_await repository->markAsRead(id);
            co_return false;
        } catch (const std::exception &e) {
            logFailure("markAsRead", e);
        }
        if (badge)
            co_await badge->refresh();
        co_return true;
    };
    const bool refused = co_await mark(m_repository, m_badge, item.id);
    // The list keeps its lowered count.
    if (refused)
        setRowsRead(item.id, false);
}

Job<bool> NotificationListCubit::markAllAsRead()
{
    const auto repository = m_repository;
    try {
        co_await repository->markAllAsRead();
    } catch (const std::exception &e) {
        logFailure("markAllAsRead", e);
        NotificationListState failed = state();
        failed.error = errorMessage(e);
        emit(failed);
        co_return false;
    }
    NotificationListState next = state();
    const QDateTime now = QDateTime::currentDateTime();
    for (NotificationItem &row : next.items)
        row = row.copyWith(true, now);
    next.unreadCount = 0;
    emit(next);
    if (m_badge)
        m_badge->onMarkAllRead();
    co_return true;
}

} // namespace zv
