#pragma once

#include "feature/notification/domain/entities/notification_item.h"

#include <QList>
#include <QString>

#include <optional>

namespace zv {

// The inbox tabs, in the order of the tab row.
enum class NotificationTab { all, unread, order, system };

// The paged, tab-filtered rows of the open inbox.
struct NotificationListState {
    bool initialLoading = true;
    bool refreshing = false;
    bool loadingMore = false;
    std::optional<QString> error; // only a successful first-page load clears it
    QList<NotificationItem> items;
    int page = 1;
    int totalPages = 0;
    int total = 0;
    int unreadCount = 0;
    NotificationTab tab = NotificationTab::all;

    bool hasMorePages() const { return page < totalPages; }

    bool operator==(const NotificationListState &) const = default;
};

// Whether `tab` shows an entry of `category` (the order and system tabs filter on the client).
bool notificationTabShows(NotificationTab tab, NotificationCategory category);

} // namespace zv
