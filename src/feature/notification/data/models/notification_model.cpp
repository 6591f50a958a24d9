#include "feature/notification/data/models/notification_model.h"

#include "core/network/list_answer.h"
#include "core/network/api_response.h"
#include "core/utils/api_date_time.h"
#include "core/utils/json_number.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

namespace zv {

namespace notification_json {

QString asId(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return {};
    if (value.isString())
        return value.toString();
    if (value.isObject()) {
        const QJsonValue oid = value.toObject().value(QLatin1String("$oid"));
        if (oid.isString())
            return oid.toString();
    }
    return notificationTextForm(value);
}

} // namespace notification_json

namespace {

// Pages are always asked 20 at a time.
constexpr int kPageSize = 20;

QString textOr(const QJsonValue &value, const QString &fallback)
{
    return value.isUndefined() || value.isNull() ? fallback : notificationTextForm(value);
}

QList<NotificationItem> itemsOf(const QJsonArray &array)
{
    return readListRows(array, notificationItemFromJson, "notification");
}

// A number of the answer as an int; values outside the range count as absent.
std::optional<int> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = std::trunc(value.toDouble());
    if (!std::isfinite(d) || d > std::numeric_limits<int>::max() || d < std::numeric_limits<int>::min())
        return std::nullopt;
    return static_cast<int>(d);
}

} // namespace

NotificationItem notificationItemFromJson(const QJsonObject &json)
{
    NotificationItem item;
    QJsonValue id = json.value(QLatin1String("_id"));
    if (id.isUndefined() || id.isNull())
        id = json.value(QLatin1String("id"));
    item.id = notification_json::asId(id);
    item.type = textOr(json.value(QLatin1String("type")), QStringLiteral("general"));
    item.title = textOr(json.value(QLatin1String("title")), QString());
    item.message = textOr(json.value(QLatin1String("message")), QString());
    const QJsonValue data = json.value(QLatin1String("data"));
    if (data.isObject())
        item.data = data.toObject();
    const QJsonValue read = json.value(QLatin1String("read"));
    item.isRead = read.isBool() && read.toBool();
    item.readAt = parseApiDateTime(json.value(QLatin1String("read_at")));
    item.createdAt = parseApiDateTime(json.value(QLatin1String("created_at")));
    return item;
}

UnreadCount unreadCountFromJson(const QJsonObject &json)
{
    return UnreadCount{json::readWholeNumberOrZero(json, "total"), json::readWholeNumberOrZero(json, "order"),
                       json::readWholeNumberOrZero(json, "promo"), json::readWholeNumberOrZero(json, "system")};
}

UnreadCount unreadCountFromData(const QJsonValue &data)
{
    if (!data.isObject())
        return {};
    const QJsonObject object = data.toObject();
    const QJsonValue inner = object.value(QLatin1String("data"));
    return unreadCountFromJson(inner.isObject() ? inner.toObject() : object);
}

NotificationPageResult notificationPageFromAnswer(const QJsonValue &data, const std::optional<ApiMeta> &meta,
                                                  int pageAsked)
{
    const ListAnswer answer = readListAnswer(data, meta);
    NotificationPageResult result;
    result.page = answer.paging.page.value_or(pageAsked);
    result.total = answer.paging.total.value_or(0);
    result.totalPages = answer.paging.totalPages.value_or(0);
    result.items = itemsOf(answer.rows);
    if (data.isObject())
        result.unreadCount = wholeNumber(answer.object.value(QLatin1String("unread_count"))).value_or(0);
    if (result.totalPages == 0 && result.total > 0)
        result.totalPages = (result.total + kPageSize - 1) / kPageSize;
    return result;
}

} // namespace zv
