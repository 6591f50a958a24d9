#pragma once

#include "feature/notification/domain/entities/notification_item.h"
#include "shared/bloc/paged_list.h"

#include <QList>
#include <QString>

#include <optional>

namespace zv {

// The inbox tabs, in the order of the tab row.
enum class NotificationTab { all, unread, order, system };

// Whether `tab` shows an entry of `category` (the order and system tabs filter on the client).
bool notificationTabShows(NotificationTab tab, NotificationCategory category);

// The paged rows of the open inbox under its tab (the list's query). The list keeps the pages as
// the service sent them, so that a page the tab filters away on the client does not end it.
struct NotificationListState {
    PagedList<NotificationItem, NotificationTab> list;
    std::optional<QString> error; // only a successful first-page load clears it
    int unreadCount = 0;

    NotificationTab tab() const { return list.query; }
    // The rows the tab shows.
    QList<NotificationItem> items() const;
    bool initialLoading() const { return list.phase == PagedPhase::idle || list.isFirstLoad(); }
    bool refreshing() const { return list.isRefreshing(); }
    bool loadingMore() const { return list.isLoadingMore(); }
    int page() const { return list.page; }
    int total() const { return list.total.value_or(0); }
    bool hasMorePages() const { return list.hasMore; }

    bool operator==(const NotificationListState &) const = default;
};

} // namespace zv
