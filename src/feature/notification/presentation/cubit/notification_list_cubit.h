#pragma once

#include "feature/notification/presentation/cubit/notification_list_state.h"
#include "core/utils/job.h"
#include "shared/bloc/cubit.h"
#include "shared/bloc/paged_loader.h"

#include <memory>

namespace zv {

class NotificationBadgeCubit;
class NotificationRepository;

// The rows of one open inbox: the first page of the selected tab, further pages, and marks.
// Marks reach the shared badge holder when one is given. Nothing fails towards the caller.
class NotificationListCubit final : public Cubit<NotificationListState> {
    Q_OBJECT
public:
    NotificationListCubit(std::shared_ptr<NotificationRepository> repository,
                          std::shared_ptr<NotificationBadgeCubit> badge, QObject *parent = nullptr);
    ~NotificationListCubit() override;

    // Page 1 of the current tab; the new rows replace the old ones. Of two loads the newer
    // decides, and a further page on its way when page 1 is asked again is dropped.
    Job<> load(bool refresh = false);
    // Appends the next page; one at a time, and only while pages are left.
    Job<> loadMore();
    // Switches tab and loads it; the selected tab again does nothing.
    Job<> setTab(NotificationTab tab);
    // Optimistic: the row reads as read at once and turns unread again when refused.
    Job<> markAsRead(NotificationItem item);
    // Not optimistic; true when the service accepted.
    Job<bool> markAllAsRead();

private:
    struct ListAccess;
    struct PageAnswer;

    // One page of `tab` as the service counts it, bound to the holder.
    Job<PageAnswer> fetchPage(NotificationTab tab, int number, int size);

    void setRowsRead(const QString &id, bool read);

    std::shared_ptr<NotificationRepository> m_repository;
    std::shared_ptr<NotificationBadgeCubit> m_badge;
    PagedLoader<NotificationItem, NotificationTab> m_pages;
};

} // namespace zv
