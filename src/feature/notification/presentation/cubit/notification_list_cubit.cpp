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

QList<NotificationItem> NotificationListState::items() const
{
    QList<NotificationItem> kept;
    for (const NotificationItem &item : list.rows) {
        if (notificationTabShows(list.query, item.category()))
            kept.append(item);
    }
    return kept;
}

// A page as the service counts it, with the unread count beside its rows.
struct NotificationListCubit::PageAnswer : PagedAnswer<NotificationItem> {
    int unreadCount = 0;
};

struct NotificationListCubit::ListAccess {
    NotificationListCubit *cubit;
    // A reload over rows shown waits quietly for its answer.
    bool silent = false;
    const PagedList<NotificationItem, NotificationTab> &read() const { return cubit->state().list; }
    // The unread count of the answer that lands.
    mutable std::optional<int> unread;
    void answered(const PageAnswer &answer) const { unread = answer.unreadCount; }
    void write(PagedList<NotificationItem, NotificationTab> list) const
    {
        if (silent && list.isBusy())
            return;
        NotificationListState next = cubit->state();
        const bool wasMore = next.list.isLoadingMore();
        if (list.isFirstLoad() || list.isRefreshing()) {
            next.error.reset();
        } else if (list.isFailed()) {
            next.error = list.error;
        } else if (list.phase == PagedPhase::loaded) {
            if (!wasMore)
                next.error.reset();
            if (unread)
                next.unreadCount = *unread;
        }
        next.list = std::move(list);
        cubit->emit(std::move(next));
    }
};

NotificationListCubit::NotificationListCubit(std::shared_ptr<NotificationRepository> repository,
                                             std::shared_ptr<NotificationBadgeCubit> badge, QObject *parent)
    : Cubit(NotificationListState{}, parent), m_repository(std::move(repository)), m_badge(std::move(badge)),
      m_pages(NotificationRepository::pageSize, "[NotificationList]")
{
}

NotificationListCubit::~NotificationListCubit() = default;

Job<NotificationListCubit::PageAnswer> NotificationListCubit::fetchPage(NotificationTab tab, int number, int size)
{
    // The unread tab asks the service; the order and system tabs filter on the client.
    const auto filter = tab == NotificationTab::unread ? std::optional<bool>(false) : std::nullopt;
    const NotificationPageResult page = co_await m_repository->list(filter, size, number);
    PageAnswer answer;
    answer.rows = page.items;
    answer.totalPages = page.totalPages;
    answer.total = page.total;
    answer.unreadCount = page.unreadCount;
    co_return answer;
}

Job<> NotificationListCubit::load(bool refresh)
{
    const auto pages = [this](NotificationTab tab, int number, int size) { return fetchPage(tab, number, size); };
    const PagedList<NotificationItem, NotificationTab> &now = state().list;
    if (now.phase == PagedPhase::idle || now.isFirstLoad() || (!refresh && now.rows.isEmpty()))
        co_await m_pages.first(this, now.query, ListAccess{this, false, std::nullopt}, pages);
    else
        co_await m_pages.refresh(this, ListAccess{this, !refresh, std::nullopt}, pages);
}

Job<> NotificationListCubit::loadMore()
{
    const auto pages = [this](NotificationTab tab, int number, int size) { return fetchPage(tab, number, size); };
    co_await m_pages.more(this, ListAccess{this, false, std::nullopt}, pages);
}

Job<> NotificationListCubit::setTab(NotificationTab tab)
{
    if (tab == state().tab())
        co_return;
    NotificationListState next = state();
    next.list = PagedList<NotificationItem, NotificationTab>{};
    next.list.query = tab;
    emit(next);
    co_await load(false);
}

void NotificationListCubit::setRowsRead(const QString &id, bool read)
{
    NotificationListState next = state();
    const QDateTime now = QDateTime::currentDateTime();
    for (NotificationItem &row : next.list.rows) {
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
    for (NotificationItem &row : next.list.rows)
        row = row.copyWith(true, now);
    next.unreadCount = 0;
    emit(next);
    if (m_badge)
        m_badge->onMarkAllRead();
    co_return true;
}

} // namespace zv
