#include "feature/notification/domain/entities/notification_item.h"

#include "core/utils/json_read.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <initializer_list>

namespace zv {

QString notificationTextForm(const QJsonValue &value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return json::toText(value).value_or(QString());
}

NotificationCategory notificationCategoryOf(const QString &type)
{
    auto oneOf = [&type](std::initializer_list<const char *> names) {
        for (const char *name : names) {
            if (type == QLatin1String(name))
                return true;
        }
        return false;
    };
    if (type.startsWith(u"order") || oneOf({"new_order_seller", "order_completed_seller", "pos_sale_completed"}))
        return NotificationCategory::order;
    if (oneOf({"promo", "coupon_expiring", "flash_sale_starting", "new_product", "new_product_from_followed_store"}))
        return NotificationCategory::promo;
    if (type.startsWith(u"payment"))
        return NotificationCategory::payment;
    if (type.startsWith(u"wallet"))
        return NotificationCategory::wallet;
    if (type.startsWith(u"account"))
        return NotificationCategory::account;
    if (type.contains(u"review"))
        return NotificationCategory::review;
    if (type.startsWith(u"product") || type.startsWith(u"ecommerce_product") || oneOf({"low_stock", "restock_alert"}))
        return NotificationCategory::product;
    return NotificationCategory::system;
}

std::optional<QString> NotificationItem::screen() const
{
    if (!data)
        return std::nullopt;
    const QJsonValue value = data->value(QLatin1String("screen"));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return notificationTextForm(value);
}

NotificationItem NotificationItem::copyWith(bool read, std::optional<QDateTime> at) const
{
    NotificationItem copy = *this;
    copy.isRead = read;
    if (at)
        copy.readAt = at;
    return copy;
}

} // namespace zv
