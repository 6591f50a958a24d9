#pragma once

#include "feature/notification/domain/repositories/notification_repository.h"

#include <memory>

namespace zv {

class ApiClient;

class NotificationRepositoryImpl final : public NotificationRepository {
public:
    explicit NotificationRepositoryImpl(std::shared_ptr<ApiClient> client);

    QCoro::Task<NotificationPageResult> list(std::optional<bool> isRead, int limit, int page) override;
    QCoro::Task<UnreadCount> getUnreadCount() override;
    // The id becomes one path segment; an empty one fails before anything is sent.
    QCoro::Task<void> markAsRead(QString id) override;
    QCoro::Task<void> markAllAsRead() override;

private:
    std::shared_ptr<ApiClient> m_client;
};

} // namespace zv
