#include "feature/notification/data/repositories/notification_repository_impl.h"

#include "core/services/change_notice.h"
#include "core/network/api_client.h"
#include "feature/notification/data/models/notification_model.h"

namespace zv {

NotificationRepositoryImpl::NotificationRepositoryImpl(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

QCoro::Task<NotificationPageResult> NotificationRepositoryImpl::list(std::optional<bool> isRead, int limit, int page)
{
    QueryItems query{{QStringLiteral("page"), QString::number(page)}, {QStringLiteral("limit"), QString::number(limit)}};
    if (isRead)
        query.append({QStringLiteral("is_read"), *isRead ? QStringLiteral("true") : QStringLiteral("false")});
    const auto response = co_await m_client->getOrdered(QStringLiteral("notifications"), query);
    co_return notificationPageFromAnswer(response.data.value_or(QJsonValue()), response.meta, page);
}

QCoro::Task<UnreadCount> NotificationRepositoryImpl::getUnreadCount()
{
    const auto response = co_await m_client->get(QStringLiteral("notifications/unread-count"));
    co_return unreadCountFromData(response.data.value_or(QJsonValue()));
}

QCoro::Task<void> NotificationRepositoryImpl::markAsRead(QString id)
{
    // segment() refuses an empty id, "." and "..", which would name another resource.
    const QString path = QStringLiteral("notifications/") + ApiClient::segment(id) + QStringLiteral("/read");
    co_await m_client->put(path);
    announceChange(RecordKind::notification, id, ChangeType::updated, {QStringLiteral("read")});
}

QCoro::Task<void> NotificationRepositoryImpl::markAllAsRead()
{
    co_await m_client->put(QStringLiteral("notifications/read-all"));
    announceChange(RecordKind::notification, {}, ChangeType::updated, {QStringLiteral("read")});
}

} // namespace zv
