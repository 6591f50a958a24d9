#pragma once

#include "feature/notification/domain/entities/notification_item.h"
#include "core/utils/job.h"
#include "shared/bloc/cubit.h"

#include <memory>

class QTimer;

namespace zv {

class AuthService;
class NotificationRepository;

// The process-wide unread counters behind the bell: read now and every minute once polling
// starts, lowered at once by the inbox's marks. A sign-out stops the polling and clears the
// counters, so the next user never sees the previous one's count; the next start polls again.
class NotificationBadgeCubit final : public Cubit<UnreadCount> {
    Q_OBJECT
public:
    static constexpr int defaultPollIntervalMs = 60 * 1000;

    // `auth` may be null (then sign-outs are not followed).
    NotificationBadgeCubit(std::shared_ptr<NotificationRepository> repository, std::shared_ptr<AuthService> auth,
                           int pollIntervalMs = defaultPollIntervalMs, QObject *parent = nullptr);
    ~NotificationBadgeCubit() override;

    // Reads the counters now and restarts the periodic poll.
    void startPolling();
    bool isPolling() const;
    int pollIntervalMs() const { return m_pollIntervalMs; }
    // Reads the counters once; a failure keeps them as they are.
    Job<> refresh();
    void onMarkRead(NotificationCategory category);
    void onMarkAllRead();

private:
    void onSignedOut();

    std::shared_ptr<NotificationRepository> m_repository;
    int m_pollIntervalMs;
    QTimer *m_timer = nullptr;
    // Dropped at sign-out: a read started before it belongs to the previous user.
    Newest m_session;
};

} // namespace zv
