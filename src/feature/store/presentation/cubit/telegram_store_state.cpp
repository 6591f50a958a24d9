/*
 * Reads the service's Telegram answers into a page state and words the problems that the page
 * shows. telegramDataObject unwraps an answer's "data"; telegramReadStatus builds a fresh state
 * from the status and the alert preferences, and takes over just the bot name and the generated
 * link from the state before. Texts go through telegramText, so a field of the wrong kind throws,
 * while odd flags, modes and categories fall back to defaults.
 */
#include "feature/store/presentation/cubit/telegram_store_state.h"

#include "core/errors/app_exception.h"
#include "core/utils/json_read.h"

#include <QRegularExpression>

namespace zv {

// An absent or null value becomes an empty object, which telegramReadStatus reads as an unlinked
// store with default settings. An array, text or number throws instead.
QJsonObject telegramDataObject(const QJsonValue &data)
{
    if (data.isUndefined() || data.isNull())
        return {};
    if (!data.isObject())
        throw json::JsonReadError("field \"data\" must be an object");
    return data.toObject();
}

std::optional<QString> telegramText(const QJsonObject &object, const char *key)
{
    return json::strictString(object, key);
}

namespace {

bool telegramFlagOn(const QJsonObject &object, const char *key)
{
    // Only an explicit false turns an alert kind off.
    return object.value(QLatin1String(key)) != QJsonValue(false);
}

// A category that is missing or not an object gives a chat without an id, so its linked() is
// false.
TgCategoryChat telegramCategoryOf(const QJsonObject &categories, const char *key)
{
    const QJsonValue member = categories.value(QLatin1String(key));
    if (!member.isObject())
        return {};
    return TgCategoryChat{telegramText(member.toObject(), "chat_id")};
}

} // namespace

TgStoreState telegramReadStatus(const QJsonObject &status, const QJsonObject &preferences, const TgStoreState &current)
{
    TgStoreState out = TgStoreState::reset();
    // Just a JSON true counts as linked: a missing member, 1 or "true" all leave the store
    // unlinked.
    out.linked = status.value(QLatin1String("linked")) == QJsonValue(true);
    out.chatId = telegramText(status, "chat_id");
    out.chatType = telegramText(status, "chat_type");
    out.groupName = telegramText(status, "group_name");
    out.linkedAt = telegramText(status, "linked_at");
    const std::optional<QString> mode = telegramText(status, "routing_mode");
    // A missing or unknown mode falls back to one chat for all alerts.
    out.routingMode = mode == QStringLiteral("separate") ? TgRoutingMode::separate : TgRoutingMode::allInOne;
    const QJsonObject categories = status.value(QLatin1String("categories")).toObject();
    out.orderChat = telegramCategoryOf(categories, "order");
    out.lowStockChat = telegramCategoryOf(categories, "low_stock");
    out.language = telegramText(preferences, "telegram_language").value_or(QStringLiteral("km"));
    out.orderAlerts = telegramFlagOn(preferences, "order_updates");
    out.lowStockAlerts = telegramFlagOn(preferences, "enable_low_stock");
    out.saleTrackingAlerts = telegramFlagOn(preferences, "enable_sale_tracking");
    // Neither JSON object is read for these three, so they are carried over; the rebuilt state
    // would otherwise lose them on each refresh.
    out.botUsername = current.botUsername;
    out.generatedGroupLink = current.generatedGroupLink;
    out.generatedGroupCommand = current.generatedGroupCommand;
    return out;
}

QString telegramCategoryLabel(const QString &category)
{
    if (category == QLatin1String("order"))
        return QStringLiteral("Order Notifications");
    if (category == QLatin1String("low_stock"))
        return QStringLiteral("Low Stock Alerts");
    return category;
}

std::optional<QString> telegramChatIdProblem(const QString &text)
{
    // The trimmed text is used for the check alone and is not returned, so a caller has to trim
    // the id itself before sending it.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Enter a Telegram chat ID first");
    // An identifier, not an amount: a sign and up to 19 digits (a 64-bit id), nothing else.
    static const QRegularExpression numeric(QStringLiteral("^-?[0-9]{1,19}$"));
    if (!numeric.match(trimmed).hasMatch())
        return QStringLiteral("Chat ID must be numeric (e.g. -1001234567890)");
    return std::nullopt;
}

QString telegramApiError(const std::exception &error)
{
    if (const auto *app = dynamic_cast<const AppException *>(&error))
        return app->message();
    const QString text = QString::fromUtf8(error.what());
    if (text.isEmpty() || text.startsWith(QLatin1String("Instance of")))
        return QStringLiteral("Something went wrong. Please try again.");
    return text;
}

} // namespace zv
