#pragma once

#include "feature/notification/domain/entities/notification_item.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace zv {

// The seller's inbox on the service. Every failure of the client reaches the caller unchanged.
class NotificationRepository {
public:
    static constexpr int pageSize = 20;

    virtual ~NotificationRepository() = default;
    // One page; `isRead` filters by read state when given.
    virtual QCoro::Task<NotificationPageResult> list(std::optional<bool> isRead, int limit, int page) = 0;
    virtual QCoro::Task<UnreadCount> getUnreadCount() = 0;
    virtual QCoro::Task<void> markAsRead(QString id) = 0;
    virtual QCoro::Task<void> markAllAsRead() = 0;
};

} // namespace zv
