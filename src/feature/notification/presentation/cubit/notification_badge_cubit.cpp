#include "feature/notification/presentation/cubit/notification_badge_cubit.h"

#include "core/services/auth_service.h"
#include "core/session/user.h"
#include "feature/notification/domain/repositories/notification_repository.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>

namespace zv {

namespace {
const QString kTag = QStringLiteral("[NotificationBadge]");

qint64 lowered(qint64 value)
{
    return std::max<qint64>(0, value - 1);
}
} // namespace

NotificationBadgeCubit::NotificationBadgeCubit(std::shared_ptr<NotificationRepository> repository,
                                               std::shared_ptr<AuthService> auth, int pollIntervalMs, QObject *parent)
    : Cubit(UnreadCount{}, parent), m_repository(std::move(repository)), m_pollIntervalMs(pollIntervalMs)
{
    if (auth) {
        track(connect(auth.get(), &AuthService::userChanged, this, [this](const std::optional<User> &user) {
            if (!user)
                onSignedOut();
        }));
    }
}

NotificationBadgeCubit::~NotificationBadgeCubit() = default;

void NotificationBadgeCubit::startPolling()
{
    if (isClosed())
        return;
    if (!m_timer) {
        m_timer = makeTimer(m_pollIntervalMs, false);
        connect(m_timer, &QTimer::timeout, this, [this] { (void)refresh(); });
    }
    m_timer->stop();
    (void)refresh();
    m_timer->start();
}

bool NotificationBadgeCubit::isPolling() const
{
    return m_timer && m_timer->isActive();
}

Job<> NotificationBadgeCubit::refresh()
{
    const auto repository = m_repository;
    try {
        const UnreadCount count = co_await m_session.join(repository->getUnreadCount());
        emit(count);
    } catch (const std::exception &e) {
        qInfo().noquote() << kTag << "the unread count could not be read:" << QString::fromUtf8(e.what());
    }
}

void NotificationBadgeCubit::onMarkRead(NotificationCategory category)
{
    UnreadCount next = state();
    if (next.total <= 0)
        return;
    next.total = lowered(next.total);
    if (category == NotificationCategory::order)
        next.order = lowered(next.order);
    else if (category == NotificationCategory::promo)
        next.promo = lowered(next.promo);
    else
        next.system = lowered(next.system);
    emit(next);
}

void NotificationBadgeCubit::onMarkAllRead()
{
    emit(UnreadCount{});
}

void NotificationBadgeCubit::onSignedOut()
{
    m_session.drop();
    if (m_timer)
        m_timer->stop();
    emit(UnreadCount{});
}

} // namespace zv
