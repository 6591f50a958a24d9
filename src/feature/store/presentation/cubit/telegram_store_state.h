#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <exception>
#include <optional>

namespace zv {

enum class TgRoutingMode { allInOne, separate };

// The chat that receives one category of alerts in separate routing.
struct TgCategoryChat {
    std::optional<QString> chatId;
    bool linked() const { return chatId && !chatId->isEmpty(); }
    bool operator==(const TgCategoryChat &) const = default;
};

// What the Telegram page shows: the link, its routing and the alert switches.
struct TgStoreState {
    bool isLoading = true;
    bool linked = false;
    std::optional<QString> chatId;
    std::optional<QString> chatType;
    std::optional<QString> groupName;
    std::optional<QString> linkedAt;
    std::optional<QString> botUsername;
    std::optional<QString> generatedGroupLink;
    std::optional<QString> generatedGroupCommand;
    QString language = QStringLiteral("km");
    bool orderAlerts = true;
    bool lowStockAlerts = true;
    bool saleTrackingAlerts = true;
    TgRoutingMode routingMode = TgRoutingMode::allInOne;
    TgCategoryChat orderChat;
    TgCategoryChat lowStockChat;

    static TgStoreState initial() { return {}; }
    static TgStoreState reset()
    {
        TgStoreState out;
        out.isLoading = false;
        return out;
    }
    bool isGroup() const { return telegramIsGroup(chatType); }
    static bool telegramIsGroup(const std::optional<QString> &type)
    {
        return type && (*type == QLatin1String("group") || *type == QLatin1String("supergroup"));
    }
    TgStoreState withoutGroupLink() const
    {
        TgStoreState out = *this;
        out.generatedGroupLink.reset();
        out.generatedGroupCommand.reset();
        return out;
    }
    bool operator==(const TgStoreState &) const = default;
};

// The answers of the service's Telegram routes. A "data" that is not an object, or a text field
// holding another kind, throws json::JsonReadError.
QJsonObject telegramDataObject(const QJsonValue &data);
// The status and the alert preferences over `current` (whose generated link it keeps).
TgStoreState telegramReadStatus(const QJsonObject &status, const QJsonObject &preferences, const TgStoreState &current);
std::optional<QString> telegramText(const QJsonObject &object, const char *key);

// "Order Notifications" or "Low Stock Alerts".
QString telegramCategoryLabel(const QString &category);
// The manual chat id's problem, or none: an optional minus and digits, blanks around ignored.
std::optional<QString> telegramChatIdProblem(const QString &text);
// The text shown for a failure: an AppException's message, else the error's own text.
QString telegramApiError(const std::exception &error);

} // namespace zv
