#pragma once

#include "feature/notification/domain/entities/notification_item.h"

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

namespace zv {

struct ApiMeta;

// Readers of the inbox answers. They never fail on odd shapes: wrong or missing values take
// their defaults and list elements that are not objects are skipped.
NotificationItem notificationItemFromJson(const QJsonObject &json);
UnreadCount unreadCountFromJson(const QJsonObject &json);
// The counters of an unread-count answer's data: an inner "data" object, else the object itself;
// anything but an object gives zeros.
UnreadCount unreadCountFromData(const QJsonValue &data);
// A list answer's data (array or object form) with the envelope's paging, for page `pageAsked`.
NotificationPageResult notificationPageFromAnswer(const QJsonValue &data, const std::optional<ApiMeta> &meta,
                                                  int pageAsked);

namespace notification_json {
// Any value as an identifier: a text as it is, {"$oid": "<text>"} unwrapped, else its text form.
QString asId(const QJsonValue &value);
} // namespace notification_json

} // namespace zv
