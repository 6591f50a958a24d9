// The stores' Telegram alerts: each store starts unlinked; a generated group link links on the
// second sync after it (as if the bot had joined the group), and so does a category link.
#include "stand_in_accounts.h"
#include "stand_in_routes.h"

#include "support/fake_service.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUuid>

#include <memory>
#include <optional>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

// The one chat id that both the verify and the set-chat routes accept; another id is answered as
// not found.
const QString kTelegramKnownChat = QStringLiteral("-1001234567890");
const QString kTelegramKnownTitle = QStringLiteral("ZV Mart Team · ក្រុមហាង");

// A category link waiting to be completed, with its own count of syncs since it was generated.
struct TelegramCategoryLink {
    QString category;
    int syncs = 0;
};

// Everything remembered for one store. The initial values matter, because a store first seen in a
// request gets exactly this state, and unlinking takes some of them again. Empty strings mean "not
// set" and are sent as null.
struct TelegramStoreLink {
    bool linked = false;
    QString chatId;
    QString chatType;
    QString groupName;
    QString linkedAt;
    QString routing = QStringLiteral("all_in_one");
    QString orderChat;
    QString lowStockChat;
    QString language = QStringLiteral("km");
    bool orderUpdates = true;
    bool lowStock = true;
    bool saleTracking = true;
    int groupSyncs = -1; // syncs since the last generated group link; -1 when none is pending
    // Holds at most one waiting category link, so generating another replaces the first and its
    // count.
    std::optional<TelegramCategoryLink> category;
};

// State shared by the routes, keyed by store id.
struct TelegramStores {
    QHash<QString, TelegramStoreLink> stores;
    // One counter for group and category chats across the stores, so generated chats do not share
    // a number.
    int nextGroup = 1;
};

// A request whose user has no store_id falls back to a fixed store, so such requests all share one
// record.
QString telegramStoreOf(const FakeRequest &r)
{
    const QString id = signedInUser(r).value(QStringLiteral("store_id")).toString();
    return id.isEmpty() ? QStringLiteral("65a000000000000000000001") : id;
}

QJsonValue telegramTextOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// Builds the reply from the record alone and changes nothing. Each category is an object with a
// chat_id that is null until a chat is attached, so both keys are present from the start.
QJsonObject telegramStatusOf(const TelegramStoreLink &link)
{
    auto category = [](const QString &chat) { return QJsonObject{{QStringLiteral("chat_id"), telegramTextOrNull(chat)}}; };
    return QJsonObject{{QStringLiteral("linked"), link.linked},
                       {QStringLiteral("chat_id"), telegramTextOrNull(link.chatId)},
                       {QStringLiteral("chat_type"), telegramTextOrNull(link.chatType)},
                       {QStringLiteral("group_name"), telegramTextOrNull(link.groupName)},
                       {QStringLiteral("linked_at"), telegramTextOrNull(link.linkedAt)},
                       {QStringLiteral("routing_mode"), link.routing},
                       {QStringLiteral("categories"),
                        QJsonObject{{QStringLiteral("order"), category(link.orderChat)},
                                    {QStringLiteral("low_stock"), category(link.lowStockChat)}}}};
}

// Makes a fresh link and the matching chat command around the same token. The token is not stored:
// the sync route counts calls and compares no token, so the caller has to start the count itself.
QJsonObject telegramNewLink()
{
    // Id128 gives 32 hex digits without braces or hyphens, and the first 16 are used.
    const QString token = QUuid::createUuid().toString(QUuid::Id128).left(16);
    // Read on each call; t.me applies when the variable is not set.
    const QString domain = qEnvironmentVariable("ZV_TELEGRAM_LINK_DOMAIN", QStringLiteral("t.me"));
    return QJsonObject{{QStringLiteral("bot_link"), QStringLiteral("https://%1/zvshop_bot?startgroup=%2").arg(domain, token)},
                       {QStringLiteral("link_command"), QString(QStringLiteral("/link ") + token)}};
}

// Replaces whatever chat was linked before and stamps the current UTC time. It leaves the pending
// group count alone, so each caller sets groupSyncs back to -1 afterwards.
void telegramLinkChat(TelegramStoreLink &link, const QString &chatId, const QString &title)
{
    link.linked = true;
    link.chatId = chatId;
    link.chatType = QStringLiteral("supergroup");
    link.groupName = title;
    link.linkedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

// Accepts an optional minus sign followed by at least one ASCII digit: "-42" and "42" pass, while
// an empty string, "-" and "@shop" do not.
bool telegramIsNumericChat(const QString &chatId)
{
    static const QRegularExpression numeric(QStringLiteral("^-?[0-9]+$"));
    return numeric.match(chatId).hasMatch();
}

// Registers the handlers for store alerts. They share one state object, so a change made through
// one route shows up in the others. A record is created with its defaults when a store is first
// looked up, even by a read, and no route needs a setup call.
void installTelegramRoutes(zv::testing::FakeService &service)
{
    // Each handler that captures this pointer holds a share of it, so the state outlives this
    // function and lasts as long as those handlers do.
    auto state = std::make_shared<TelegramStores>();
    const QString get = QStringLiteral("GET"), post = QStringLiteral("POST"), put = QStringLiteral("PUT"),
                  del = QStringLiteral("DELETE");

    service.onHandler(get, QStringLiteral("my/telegram/store-status"), [state](const FakeRequest &r) {
        return FakeResponse::ok(telegramStatusOf(state->stores[telegramStoreOf(r)]));
    });
    // Reports the values written by the notifications and language routes, with the switches under
    // the same keys that the notifications route accepts.
    service.onHandler(get, QStringLiteral("my/notifications/preferences"), [state](const FakeRequest &r) {
        const TelegramStoreLink &link = state->stores[telegramStoreOf(r)];
        return FakeResponse::ok(QJsonObject{{QStringLiteral("telegram_language"), link.language},
                                            {QStringLiteral("order_updates"), link.orderUpdates},
                                            {QStringLiteral("enable_low_stock"), link.lowStock},
                                            {QStringLiteral("enable_sale_tracking"), link.saleTracking}});
    });
    // Checks a chat without linking it, which is why it captures no state. Malformed ids get 422
    // and well-formed but unknown ones 404. The id must be a JSON string, since toString() turns a
    // JSON number into an empty string and that fails the numeric test.
    service.onHandler(post, QStringLiteral("my/telegram/store-verify-chat"), [](const FakeRequest &r) {
        const QString chatId = r.jsonObject().value(QStringLiteral("chat_id")).toString().trimmed();
        if (!telegramIsNumericChat(chatId))
            return FakeResponse::failure(422, QStringLiteral("Chat ID must be numeric"));
        if (chatId != kTelegramKnownChat)
            return FakeResponse::failure(404, QStringLiteral("Chat not found. Add the bot to the group first."));
        return FakeResponse::ok(QJsonObject{{QStringLiteral("chat_id"), chatId},
                                            {QStringLiteral("title"), kTelegramKnownTitle},
                                            {QStringLiteral("chat_type"), QStringLiteral("supergroup")}});
    });
    // Links the known chat at once, without the two syncs a generated link needs. There is no
    // numeric check here, so a malformed id gets the same 404 as an unknown one.
    service.onHandler(put, QStringLiteral("my/telegram/store-chat-id"), [state](const FakeRequest &r) {
        const QString chatId = r.jsonObject().value(QStringLiteral("chat_id")).toString().trimmed();
        if (chatId != kTelegramKnownChat)
            return FakeResponse::failure(404, QStringLiteral("Chat not found. Add the bot to the group first."));
        TelegramStoreLink &link = state->stores[telegramStoreOf(r)];
        telegramLinkChat(link, chatId, kTelegramKnownTitle);
        // Cancels a waiting group link; otherwise a later sync would replace the chat just chosen
        // with a generated one.
        link.groupSyncs = -1;
        return FakeResponse::ok(QJsonObject{{QStringLiteral("linked"), true}});
    });
    // Starts the count at 0, or restarts it if a link was already waiting. A chat that is already
    // linked stays linked until the syncs complete.
    service.onHandler(post, QStringLiteral("my/telegram/generate-store-group-link"), [state](const FakeRequest &r) {
        state->stores[telegramStoreOf(r)].groupSyncs = 0;
        return FakeResponse::ok(telegramNewLink());
    });
    // Meant to be called repeatedly: each call moves the waiting group and category links one step
    // on and then reports the group link. Without a waiting link it only reports.
    service.onHandler(post, QStringLiteral("my/telegram/sync-store-group-link"), [state](const FakeRequest &r) {
        TelegramStoreLink &link = state->stores[telegramStoreOf(r)];
        // The bot "joins" on the second sync after a link was generated.
        if (link.groupSyncs >= 0 && ++link.groupSyncs >= 2) {
            // Generating sets the count to 0, the first sync makes it 1 and the second makes it 2,
            // which leads here. The value -1 stops the test before the increment. The first chat
            // made this way is -100555000001.
            telegramLinkChat(link, QStringLiteral("-10055500%1").arg(state->nextGroup++, 4, 10, QLatin1Char('0')),
                             QStringLiteral("ZV Mart Riverside Staff · បុគ្គលិកហាង"));
            // Without this, each further sync would link yet another new group.
            link.groupSyncs = -1;
        }
        // Counted apart from the group link, so both can complete in the same call. If both were
        // waiting with the counter at 1, the group takes 0001 and the category 0002, giving
        // -100777000002. Since the generate route admits only "order" and "low_stock", what is not
        // "order" here is low_stock.
        if (link.category && ++link.category->syncs >= 2) {
            const QString chat = QStringLiteral("-10077700%1").arg(state->nextGroup++, 4, 10, QLatin1Char('0'));
            (link.category->category == QLatin1String("order") ? link.orderChat : link.lowStockChat) = chat;
            // Must follow the assignment, which still reads the category name from this object.
            link.category.reset();
        }
        return FakeResponse::ok(QJsonObject{{QStringLiteral("linked"), link.linked},
                                            {QStringLiteral("chat_id"), telegramTextOrNull(link.chatId)},
                                            {QStringLiteral("chat_type"), telegramTextOrNull(link.chatType)},
                                            {QStringLiteral("group_name"), telegramTextOrNull(link.groupName)},
                                            {QStringLiteral("linked_at"), telegramTextOrNull(link.linkedAt)}});
    });
    // Validates the name before storing it, because the sync route relies on it being one of the
    // two. Names are compared exactly, including case.
    service.onHandler(post, QStringLiteral("my/telegram/generate-category-link"), [state](const FakeRequest &r) {
        const QString category = r.jsonObject().value(QStringLiteral("category")).toString();
        if (category != QLatin1String("order") && category != QLatin1String("low_stock"))
            return FakeResponse::failure(422, QStringLiteral("Unknown alert category"));
        state->stores[telegramStoreOf(r)].category = TelegramCategoryLink{category, 0};
        return FakeResponse::ok(telegramNewLink());
    });
    // Takes the category from the query string, not from a body. Clearing a category that has no
    // chat also succeeds.
    service.onHandler(del, QStringLiteral("my/telegram/store-category-chat"), [state](const FakeRequest &r) {
        const QString category = r.queryValue(QStringLiteral("category"));
        TelegramStoreLink &link = state->stores[telegramStoreOf(r)];
        if (category == QLatin1String("order"))
            link.orderChat.clear();
        else if (category == QLatin1String("low_stock"))
            link.lowStockChat.clear();
        else
            return FakeResponse::failure(422, QStringLiteral("Unknown alert category"));
        return FakeResponse::ok(QJsonObject{});
    });
    // Changes the mode only; the linked group and category chats are kept, so switching back and
    // forth loses nothing.
    service.onHandler(put, QStringLiteral("my/telegram/store-routing-mode"), [state](const FakeRequest &r) {
        const QString mode = r.jsonObject().value(QStringLiteral("mode")).toString();
        if (mode != QLatin1String("all_in_one") && mode != QLatin1String("separate"))
            return FakeResponse::failure(422, QStringLiteral("Unknown routing mode"));
        state->stores[telegramStoreOf(r)].routing = mode;
        return FakeResponse::ok(QJsonObject{});
    });
    // Drops the chats and both kinds of waiting link but keeps the language and the three alert
    // switches, so a store that links again finds its preferences unchanged.
    service.onHandler(del, QStringLiteral("my/telegram/store-unlink"), [state](const FakeRequest &r) {
        TelegramStoreLink &link = state->stores[telegramStoreOf(r)];
        // A default record supplies the initial linked and routing values, so they are written
        // down only in the struct.
        const TelegramStoreLink fresh;
        link.linked = fresh.linked;
        link.chatId.clear();
        link.chatType.clear();
        link.groupName.clear();
        link.linkedAt.clear();
        link.routing = fresh.routing;
        link.orderChat.clear();
        link.lowStockChat.clear();
        // A link left waiting would otherwise link the store again on a later sync.
        link.groupSyncs = -1;
        link.category.reset();
        return FakeResponse::ok(QJsonObject{});
    });
    // Only checks that a group is linked and sends nothing. Category chats alone are not enough,
    // as they do not set linked.
    service.onHandler(post, QStringLiteral("my/telegram/store-test-notification"), [state](const FakeRequest &r) {
        if (!state->stores[telegramStoreOf(r)].linked)
            return FakeResponse::failure(400, QStringLiteral("No Telegram chat is linked to this store"));
        return FakeResponse::ok(QJsonObject{{QStringLiteral("sent"), true}});
    });
    // Expects exactly one key with a boolean, such as {"order_updates": false}, and changes that
    // switch alone. An unknown key gets 422 and leaves the record as it was.
    service.onHandler(put, QStringLiteral("my/telegram/notifications"), [state](const FakeRequest &r) {
        const QJsonObject body = r.jsonObject();
        TelegramStoreLink &link = state->stores[telegramStoreOf(r)];
        // The size is tested first because begin() of an empty object must not be read. The
        // numbers 0 and 1 and the text "true" are refused, as they are not JSON booleans.
        if (body.size() != 1 || !body.begin().value().isBool())
            return FakeResponse::failure(422, QStringLiteral("Send one alert switch at a time"));
        const QString key = body.begin().key();
        const bool on = body.begin().value().toBool();
        if (key == QLatin1String("order_updates"))
            link.orderUpdates = on;
        else if (key == QLatin1String("enable_low_stock"))
            link.lowStock = on;
        else if (key == QLatin1String("enable_sale_tracking"))
            link.saleTracking = on;
        else
            return FakeResponse::failure(422, QStringLiteral("Unknown alert switch"));
        return FakeResponse::ok(QJsonObject{});
    });
    // The value comes back as telegram_language from the preferences route. An absent or
    // non-string value reads as empty and is refused.
    service.onHandler(put, QStringLiteral("my/telegram/language"), [state](const FakeRequest &r) {
        const QString language = r.jsonObject().value(QStringLiteral("language")).toString();
        if (language != QLatin1String("km") && language != QLatin1String("en"))
            return FakeResponse::failure(422, QStringLiteral("Language must be km or en"));
        state->stores[telegramStoreOf(r)].language = language;
        return FakeResponse::ok(QJsonObject{});
    });
}

// Ties the area name to its installer, which is local to this file and is passed on through this
// object rather than called directly.
const RouteArea telegramArea{"telegram", installTelegramRoutes};

} // namespace

} // namespace zv::standin
