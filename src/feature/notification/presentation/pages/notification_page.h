#pragma once

#include "feature/notification/domain/entities/notification_item.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class Navigator;
class NotificationBadgeCubit;
class NotificationListCubit;
class NotificationRepository;

// Where a tapped entry leads: a route name with its arguments.
struct NotificationTarget {
    QString route;
    QVariant arguments;
    bool operator==(const NotificationTarget &) const = default;
};

// The target of an entry by its screen: "/orders", "/pos-sale-detail" (only with a "sale_id")
// or "/stock-in"; none for any other screen.
std::optional<NotificationTarget> notificationTargetOf(const NotificationItem &item);

// The shell's feature pages by route name ("/orders", "/stock-in"), or nullptr while a page is
// not built yet.
using ShellPageBuilder = std::function<QWidget *(const QString &route, Navigator *navigator, const QVariant &arguments)>;

// The seller's inbox: four tabs, pull to refresh, more pages at the bottom, marks by tap, by a
// swipe and for all entries. Its list holder lives and closes with the page.
class NotificationPage final : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // `badge` may be null. Taps push their targets onto `navigator`.
    NotificationPage(std::shared_ptr<NotificationRepository> repository, std::shared_ptr<NotificationBadgeCubit> badge,
                     Navigator *navigator, ShellPageBuilder shellPages, QWidget *parent = nullptr,
                     Clock clock = {});
    ~NotificationPage() override;

    NotificationListCubit &cubit() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

// The inbox page builder the shell registers for "/notifications": the registry's repository,
// and its shared badge holder when there is one.
std::function<QWidget *(Navigator *navigator, const QVariant &arguments)> notificationPageBuilder(
    ShellPageBuilder shellPages);

} // namespace zv
