#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

// What an inbox entry is about; derived from its type, never sent or received.
enum class NotificationCategory { order, promo, system, review, account, payment, wallet, product };

// The category of a service type; the rules are tried in order and are case-sensitive.
NotificationCategory notificationCategoryOf(const QString &type);

// The ordinary text rendering of a JSON value: texts as they are, 5 as "5", objects and arrays
// as compact JSON, null and undefined as empty text.
QString notificationTextForm(const QJsonValue &value);

// One inbox entry as the service lists it.
struct NotificationItem {
    QString id; // empty when the service sent none
    QString type = QStringLiteral("general");
    QString title;
    QString message;
    std::optional<QJsonObject> data;
    bool isRead = false;
    std::optional<QDateTime> readAt;
    std::optional<QDateTime> createdAt;

    NotificationCategory category() const { return notificationCategoryOf(type); }
    // The target page named by data["screen"]; none without a non-null "screen".
    std::optional<QString> screen() const;

    NotificationItem copyWith(bool read, std::optional<QDateTime> at = std::nullopt) const;

    bool operator==(const NotificationItem &) const = default;
};

// The unread counters of the signed-in user.
struct UnreadCount {
    qint64 total = 0;
    qint64 order = 0;
    qint64 promo = 0;
    qint64 system = 0;

    bool operator==(const UnreadCount &) const = default;
};

// One page of the inbox list.
struct NotificationPageResult {
    QList<NotificationItem> items;
    int page = 1;
    int totalPages = 0;
    int total = 0;
    int unreadCount = 0;

    bool operator==(const NotificationPageResult &) const = default;
};

} // namespace zv
