/*
 * Drives the Telegram settings state of a store against a scripted service, with a recording
 * clipboard, a recording launcher and a clock the tests can move. Answers are scripted before
 * makeState(), which loads the status, and again before a step that reloads it. Results show up in
 * the record, in the `messages` list as "ok: " or "error: " lines, and in the requests the service
 * received. Polling is stepped by calling the tick methods directly, and the tests wait for the
 * answer because a tick does not hand back a task.
 */
#include "core/network/api_client.h"
#include "feature/store/data/services/telegram_links.h"
#include "../../telegram_fixture.h"

#include <QTimer>

#include <functional>

namespace zv {
namespace {

using testing::FakeResponse;

class TelegramStateTest : public testing::TelegramFixture {};

// One status answer and what the record must hold after it was read. `fails` stands for a load
// error; `linked` and `routing` are checked in failing cases too.
struct TelegramReadCase {
    const char *name;
    QJsonValue status;
    bool fails;
    bool linked;
    TgRoutingMode routing;
};

TEST_F(TelegramStateTest, TheStatusIsReadStrictlyAndTolerantly)
{
    // Types are not all treated alike. A number as chat id fails the whole read, so `linked` stays
    // false although the answer said true. A text in place of the linked flag just counts as not
    // linked, and a routing mode in capitals falls back to allInOne without an error.
    const TelegramReadCase cases[] = {
        {"no data", QJsonValue(QJsonValue::Null), false, false, TgRoutingMode::allInOne},
        {"numeric chat id", QJsonObject{{QStringLiteral("linked"), true}, {QStringLiteral("chat_id"), 5}}, true, false, TgRoutingMode::allInOne},
        {"linked as text", QJsonObject{{QStringLiteral("linked"), QStringLiteral("true")}}, false, false, TgRoutingMode::allInOne},
        {"routing in capitals", QJsonObject{{QStringLiteral("linked"), true}, {QStringLiteral("routing_mode"), QStringLiteral("SEPARATE")}},
         false, true, TgRoutingMode::allInOne},
        {"separate", QJsonObject{{QStringLiteral("linked"), true}, {QStringLiteral("routing_mode"), QStringLiteral("separate")}}, false,
         true, TgRoutingMode::separate},
        {"data not an object", QJsonArray{1}, true, false, TgRoutingMode::allInOne},
    };
    for (const TelegramReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        scriptStatus(c.status);
        // The load happens in here, so the answer must be scripted first.
        auto state = makeState();
        const TgStoreState &r = state->record();
        EXPECT_EQ(state->loadError().has_value(), c.fails);
        EXPECT_FALSE(r.isLoading);
        EXPECT_EQ(r.linked, c.linked);
        EXPECT_EQ(r.routingMode, c.routing);
        // The language and the switches belong to the preferences, so no status answer, not even a
        // failing one, moves them from km and on.
        EXPECT_EQ(r.language, QStringLiteral("km"));
        EXPECT_TRUE(r.orderAlerts && r.lowStockAlerts && r.saleTrackingAlerts);
    }
}

TEST_F(TelegramStateTest, PreferencesAndCategoriesAreRead)
{
    QJsonObject status = testing::telegramLinkedStatus();
    // One category is given a chat; the other must stay unlinked although the store itself is
    // linked.
    status.insert(QStringLiteral("categories"),
                  QJsonObject{{QStringLiteral("order"), QJsonObject{{QStringLiteral("chat_id"), QStringLiteral("-100777")}}}});
    scriptStatus(status);
    // The null for order_updates must leave that switch at its default, on, while the explicit
    // false turns low stock off.
    service.on(QStringLiteral("GET"), QStringLiteral("my/notifications/preferences"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("telegram_language"), QStringLiteral("en")},
                                            {QStringLiteral("enable_low_stock"), false},
                                            {QStringLiteral("order_updates"), QJsonValue(QJsonValue::Null)}}));
    auto state = makeState();
    const TgStoreState &r = state->record();
    EXPECT_EQ(r.language, QStringLiteral("en"));
    EXPECT_TRUE(r.orderAlerts);
    EXPECT_FALSE(r.lowStockAlerts);
    EXPECT_TRUE(r.orderChat.linked());
    EXPECT_FALSE(r.lowStockChat.linked());
    EXPECT_EQ(r.groupName, QStringLiteral("ZV Mart Team · ក្រុមហាង"));
}

TEST_F(TelegramStateTest, TheManualChatIdIsCheckedBeforeAnythingIsSent)
{
    // The handler sends back the id it was given, so the verified id can be compared with what
    // really left the console.
    service.onHandler(QStringLiteral("POST"), QStringLiteral("my/telegram/store-verify-chat"), [](const testing::FakeRequest &r) {
        return FakeResponse::ok(QJsonObject{{QStringLiteral("chat_id"), r.jsonObject().value(QStringLiteral("chat_id"))},
                                            {QStringLiteral("title"), QStringLiteral("Team")}});
    });
    // Pairs of typed text and expected problem, where an empty problem means the id is sent. Outer
    // blanks are trimmed, and what is left must be ASCII digits with at most a leading minus. The
    // Arabic-Indic digits are there because a check that takes any Unicode digit would let them
    // through.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral(" -1001234567890 "), QString()},
        {QStringLiteral("-5"), QString()},
        {QStringLiteral("42"), QString()},
        {QStringLiteral("+42"), QStringLiteral("Chat ID must be numeric (e.g. -1001234567890)")},
        {QStringLiteral("12a"), QStringLiteral("Chat ID must be numeric (e.g. -1001234567890)")},
        {QStringLiteral("-"), QStringLiteral("Chat ID must be numeric (e.g. -1001234567890)")},
        {QStringLiteral("12 34"), QStringLiteral("Chat ID must be numeric (e.g. -1001234567890)")},
        {QStringLiteral("٤٢"), QStringLiteral("Chat ID must be numeric (e.g. -1001234567890)")},
        {QString(), QStringLiteral("Enter a Telegram chat ID first")},
        {QStringLiteral("  "), QStringLiteral("Enter a Telegram chat ID first")},
    };
    auto state = makeState();
    for (const auto &[typed, problem] : cases) {
        SCOPED_TRACE(typed.toStdString());
        messages.clear();
        // Requests add up over the cases, so each case compares with the count from just before
        // it.
        const int before = count("POST", "my/telegram/store-verify-chat");
        state->setChatIdText(typed);
        testing::await(state->verifyChatId());
        if (problem.isEmpty()) {
            EXPECT_EQ(count("POST", "my/telegram/store-verify-chat"), before + 1);
            EXPECT_EQ(lastBody("POST", "my/telegram/store-verify-chat").value(QStringLiteral("chat_id")).toString(), typed.trimmed());
            EXPECT_EQ(state->verifiedChatId(), typed.trimmed());
            EXPECT_EQ(messages, QStringList{QStringLiteral("ok: Chat verified: Team")});
        } else {
            // A refused text must be stopped before the request, so the count stays where it was.
            EXPECT_EQ(count("POST", "my/telegram/store-verify-chat"), before);
            EXPECT_EQ(messages, QStringList{QStringLiteral("error: ") + problem});
        }
    }
    // Blanks around the verified id keep it; any other change drops it.
    state->setChatIdText(QStringLiteral("42"));
    testing::await(state->verifyChatId());
    ASSERT_TRUE(state->verifiedChatId().has_value());
    state->setChatIdText(QStringLiteral(" 42  "));
    EXPECT_TRUE(state->verifiedChatId().has_value());
    // The comparison is on the whole trimmed text: " 42  " is still 42, but 421 is another chat
    // although it starts with the same digits.
    state->setChatIdText(QStringLiteral("421"));
    EXPECT_FALSE(state->verifiedChatId().has_value());
}

TEST_F(TelegramStateTest, LinkingByChatIdLoadsTheLinkedRecord)
{
    // This answer carries no chat id, so the verified id further down has to come from the typed
    // text.
    service.on(QStringLiteral("POST"), QStringLiteral("my/telegram/store-verify-chat"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("chat_type"), QStringLiteral("supergroup")}}));
    service.on(QStringLiteral("PUT"), QStringLiteral("my/telegram/store-chat-id"), FakeResponse::ok(QJsonObject{}));
    auto state = makeState(QStringLiteral("-1001234567890"));
    testing::await(state->linkChatId());
    // The id was filled in at the start but never verified, so linking stops with a message and
    // sends nothing.
    EXPECT_EQ(messages, QStringList{QStringLiteral("error: Tap Verify first")});
    EXPECT_EQ(count("PUT", "my/telegram/store-chat-id"), 0);
    testing::await(state->verifyChatId());
    EXPECT_EQ(state->verifiedChatId(), QStringLiteral("-1001234567890"));
    // Must be in place before linkChatId(): the answer to the PUT is empty, so the linked record
    // can only come from the status read that follows it.
    scriptStatus(testing::telegramLinkedStatus());
    testing::await(state->linkChatId());
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(lastBody("PUT", "my/telegram/store-chat-id"), (QJsonObject{{QStringLiteral("chat_id"), QStringLiteral("-1001234567890")}}));
    EXPECT_TRUE(state->record().linked);
    // Linking uses up the verified id, so another link needs a new check.
    EXPECT_FALSE(state->verifiedChatId().has_value());
    EXPECT_TRUE(messages.contains(QStringLiteral("ok: Telegram linked successfully!")));
}

TEST_F(TelegramStateTest, AGeneratedGroupLinkIsCopiedAndPolledUntilTheGroupLinks)
{
    service.on(QStringLiteral("POST"), QStringLiteral("my/telegram/generate-store-group-link"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("bot_link"), QStringLiteral("https://t.me/zvshop_bot?startgroup=abc123")},
                                            {QStringLiteral("link_command"), QStringLiteral("/link abc123")}}));
    service.on(QStringLiteral("POST"), QStringLiteral("my/telegram/sync-store-group-link"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("linked"), false}}));
    auto state = makeState();
    testing::await(state->generateGroupLink());
    EXPECT_EQ(clipboard->copies, QStringList{QStringLiteral("/link abc123")});
    EXPECT_EQ(messages, QStringList{QStringLiteral("ok: Copied! Add bot to group — it may auto-link, or paste the command in the group.")});
    // The bot's name is taken from the path of the generated link, in front of the start value.
    EXPECT_EQ(state->record().botUsername, QStringLiteral("zvshop_bot"));
    EXPECT_EQ(state->record().generatedGroupCommand, QStringLiteral("/link abc123"));
    ASSERT_TRUE(state->isLinkPolling());

    messages.clear();
    // A check asked for by hand reports that the group is not linked yet. A tick runs without
    // being asked, so the next part expects one message, the success.
    testing::await(state->syncGroupLink(false));
    EXPECT_EQ(messages, QStringList{QStringLiteral("error: Not linked yet. Paste /link in the group, then tap Check again.")});

    messages.clear();
    service.on(QStringLiteral("POST"), QStringLiteral("my/telegram/sync-store-group-link"), FakeResponse::ok(testing::telegramLinkedStatus()));
    state->linkPollTick();
    // The tick just starts the sync; the record changes when the answer arrives, so this has to
    // wait.
    ASSERT_TRUE(testing::waitUntil([&] { return state->record().linked; }));
    EXPECT_FALSE(state->isLinkPolling());
    // Once the group is linked, the generated link has done its work and is dropped together with
    // the polling.
    EXPECT_FALSE(state->record().generatedGroupLink.has_value());
    EXPECT_EQ(state->record().chatId, QStringLiteral("-1001234567890"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("ok: Telegram group linked successfully!")});
}

TEST_F(TelegramStateTest, AGenerationWithoutACommandCopiesNothingButPolls)
{
    service.on(QStringLiteral("POST"), QStringLiteral("my/telegram/generate-store-group-link"), FakeResponse::ok(QJsonObject{}));
    auto state = makeState();
    testing::await(state->generateGroupLink());
    EXPECT_TRUE(clipboard->copies.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
    // The field is optional and an absent value would not equal an empty text. So the link counts
    // as generated, only with nothing in it, and polling runs.
    EXPECT_EQ(state->record().generatedGroupLink, QString());
    EXPECT_TRUE(state->isLinkPolling());
}

TEST_F(TelegramStateTest, TheLinkPollingEndsOnCancelAndAfterFiveMinutesAndNeverOverlaps)
{
    service.on(QStringLiteral("POST"), QStringLiteral("my/telegram/generate-store-group-link"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("bot_link"), QStringLiteral("https://t.me/zvshop_bot?startgroup=abc")}}));
    FakeResponse slow = FakeResponse::ok(QJsonObject{{QStringLiteral("linked"), false}});
    // The delay keeps the first sync open long enough for the second tick to fall inside it.
    slow.delayMs = 400;
    service.on(QStringLiteral("POST"), QStringLiteral("my/telegram/sync-store-group-link"), slow);
    auto state = makeState();
    testing::await(state->generateGroupLink());

    // A tick while the previous sync still runs sends nothing.
    int answered = 0;
    // Connected after the link was generated, so changes made by that step are not counted and the
    // first count marks the first sync's answer.
    QObject::connect(state.get(), &TelegramStoreBodyState::changed, state.get(), [&] { ++answered; });
    state->linkPollTick();
    // Waits until the sync has reached the service; the next tick then surely meets a running one.
    ASSERT_TRUE(testing::waitUntil([&] { return count("POST", "my/telegram/sync-store-group-link") == 1; }));
    state->linkPollTick();
    ASSERT_TRUE(testing::waitUntil([&] { return answered == 1; }));
    // Gives a stray second request time to show up before the count is checked.
    testing::spinFor(50);
    EXPECT_EQ(count("POST", "my/telegram/sync-store-group-link"), 1);
    // With the first sync answered, a tick sends again, so the count goes to 2.
    state->linkPollTick();
    ASSERT_TRUE(testing::waitUntil([&] { return count("POST", "my/telegram/sync-store-group-link") == 2; }));
    ASSERT_TRUE(testing::waitUntil([&] { return answered == 2; }));

    // The clock is moved by 5 * 60 = 300 seconds with no real waiting. Exactly five minutes is
    // already too long: this tick ends the polling and sends nothing, so the count stays at 2.
    now = now.addSecs(5 * 60);
    state->linkPollTick();
    testing::spinFor(100);
    EXPECT_EQ(count("POST", "my/telegram/sync-store-group-link"), 2);
    EXPECT_FALSE(state->isLinkPolling());

    // The link outlived the timeout, so opening it starts the polling again. Cancelling drops the
    // link as well.
    state->openGroupLink();
    EXPECT_TRUE(state->isLinkPolling());
    state->cancelGroupLink();
    EXPECT_FALSE(state->isLinkPolling());
    EXPECT_FALSE(state->record().generatedGroupLink.has_value());
    state->linkPollTick();
    testing::spinFor(100);
    EXPECT_EQ(count("POST", "my/telegram/sync-store-group-link"), 2);
}

// `refused` lists the addresses the launcher turns down, `expected` those that must be tried, in
// that order, and `reported` the result the caller gets.
struct TelegramLaunchCase {
    const char *name;
    QString link;
    QStringList refused;
    QStringList expected;
    bool reported;
};

TEST_F(TelegramStateTest, OnlyLinksTheConsoleBuildsAreLaunched)
{
    // The app's own address is tried first and the web link follows if that is turned down. The
    // encoded start value would decode to a&start=x and add a second parameter to the app address,
    // so that link opens as a web page, unchanged. A foreign host or plain http opens nothing and
    // reports false.
    const TelegramLaunchCase cases[] = {
        {"deep link", QStringLiteral("https://t.me/zvshop_bot?startgroup=abc"), {},
         {QStringLiteral("tg://resolve?domain=zvshop_bot&startgroup=abc")}, true},
        {"deep link refused", QStringLiteral("https://t.me/zvshop_bot?startgroup=abc"),
         {QStringLiteral("tg://resolve?domain=zvshop_bot&startgroup=abc")},
         {QStringLiteral("tg://resolve?domain=zvshop_bot&startgroup=abc"), QStringLiteral("https://t.me/zvshop_bot?startgroup=abc")}, true},
        {"no start value", QStringLiteral("https://t.me/zvshop_bot"), {}, {QStringLiteral("https://t.me/zvshop_bot")}, true},
        {"smuggled parameter", QStringLiteral("https://t.me/zvshop_bot?startgroup=a%26start%3Dx"), {},
         {QStringLiteral("https://t.me/zvshop_bot?startgroup=a%26start%3Dx")}, true},
        {"another host", QStringLiteral("https://evil.example/zvshop_bot?startgroup=abc"), {}, {}, false},
        {"plain web", QStringLiteral("http://t.me/zvshop_bot?startgroup=abc"), {}, {}, false},
    };
    for (const TelegramLaunchCase &c : cases) {
        SCOPED_TRACE(c.name);
        // One launcher serves all the cases, so what it opened and what it refuses must be cleared
        // before the next.
        launcher->opened.clear();
        launcher->answers.clear();
        for (const QString &refused : c.refused)
            launcher->answers.insert(refused, false);
        EXPECT_EQ(TelegramLinks{QStringLiteral("t.me")}.openGroupLink(*launcher, c.link), c.reported);
        EXPECT_EQ(launcher->opened, c.expected);
    }
}

TEST_F(TelegramStateTest, ALinkOnAnotherHostIsReportedAsAFailedLaunch)
{
    service.on(QStringLiteral("POST"), QStringLiteral("my/telegram/generate-store-group-link"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("bot_link"), QStringLiteral("https://evil.example/x?startgroup=abc")}}));
    auto state = makeState();
    testing::await(state->generateGroupLink());
    // A link on a foreign host gives no bot name either, so nothing from it ends up in the record.
    EXPECT_FALSE(state->record().botUsername.has_value());
    state->openGroupLink();
    EXPECT_TRUE(launcher->opened.isEmpty());
    EXPECT_EQ(messages.last(), QStringLiteral("error: Could not open Telegram. Copy the /link command and add the bot manually."));

    launcher->opened.clear();
    // Opening the bot does not depend on the generated link: it works right after that link was
    // turned down, with an empty start value.
    state->openBot();
    EXPECT_EQ(launcher->opened, QStringList{QStringLiteral("tg://resolve?domain=zvshop_bot&start=")});
}

TEST_F(TelegramStateTest, OptimisticChangesAreSentOnceAndRestoredWithTheErrorOnFailure)
{
    scriptStatus(testing::telegramLinkedStatus());
    auto state = makeState();
    service.on(QStringLiteral("PUT"), QStringLiteral("my/telegram/store-routing-mode"), FakeResponse::failure(422, QStringLiteral("Routing is down")));
    // The linked status already routes everything to one chat, so choosing that mode again sends
    // nothing.
    testing::await(state->setRoutingMode(TgRoutingMode::allInOne));
    EXPECT_EQ(count("PUT", "my/telegram/store-routing-mode"), 0);
    testing::await(state->setRoutingMode(TgRoutingMode::separate));
    EXPECT_EQ(lastBody("PUT", "my/telegram/store-routing-mode"), (QJsonObject{{QStringLiteral("mode"), QStringLiteral("separate")}}));
    // The new mode was sent, but the refusal puts the earlier one back, and the service's own text
    // becomes the message.
    EXPECT_EQ(state->record().routingMode, TgRoutingMode::allInOne);
    EXPECT_EQ(messages, QStringList{QStringLiteral("error: Routing is down")});

    messages.clear();
    service.on(QStringLiteral("PUT"), QStringLiteral("my/telegram/notifications"), FakeResponse::failure(422, QStringLiteral("Switch failed")));
    testing::await(state->toggleLowStockAlerts(false));
    // The body holds just the switch that changed; sending the others too could overwrite settings
    // made elsewhere.
    EXPECT_EQ(lastBody("PUT", "my/telegram/notifications"), (QJsonObject{{QStringLiteral("enable_low_stock"), false}}));
    EXPECT_TRUE(state->record().lowStockAlerts);
    EXPECT_EQ(messages, QStringList{QStringLiteral("error: Switch failed")});

    messages.clear();
    service.on(QStringLiteral("PUT"), QStringLiteral("my/telegram/notifications"), FakeResponse::ok(QJsonObject{}));
    testing::await(state->toggleOrderAlerts(false));
    EXPECT_EQ(lastBody("PUT", "my/telegram/notifications"), (QJsonObject{{QStringLiteral("order_updates"), false}}));
    // After a success the new value stays and no message appears.
    EXPECT_FALSE(state->record().orderAlerts);
    EXPECT_TRUE(messages.isEmpty());

    service.on(QStringLiteral("PUT"), QStringLiteral("my/telegram/language"), FakeResponse::ok(QJsonObject{}));
    // Unlike the routing mode, the language is sent even when it equals the default km.
    testing::await(state->setLanguage(QStringLiteral("km")));
    EXPECT_EQ(count("PUT", "my/telegram/language"), 1);
    service.on(QStringLiteral("PUT"), QStringLiteral("my/telegram/language"), FakeResponse::failure(422, QStringLiteral("No language")));
    testing::await(state->setLanguage(QStringLiteral("en")));
    // The refused change to en goes back to km. The list below holds the error alone, so the
    // successful change before it said nothing.
    EXPECT_EQ(state->record().language, QStringLiteral("km"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("error: No language")});
}

TEST_F(TelegramStateTest, ATestAlertNeedsALinkedChat)
{
    auto state = makeState();
    // Without a linked chat the call returns with no request. The full message list at the end
    // shows that it says nothing either.
    testing::await(state->sendTestNotification());
    EXPECT_EQ(count("POST", "my/telegram/store-test-notification"), 0);
    scriptStatus(testing::telegramLinkedStatus());
    testing::await(state->loadStatus());
    service.on(QStringLiteral("POST"), QStringLiteral("my/telegram/store-test-notification"), FakeResponse::ok(QJsonObject{}));
    testing::await(state->sendTestNotification());
    EXPECT_EQ(count("POST", "my/telegram/store-test-notification"), 1);
    // The flag has to be cleared when the call ends, or the page would go on showing a running
    // test.
    EXPECT_FALSE(state->isSendingTest());
    EXPECT_EQ(messages, QStringList{QStringLiteral("ok: Test notification sent to your Telegram!")});
}

TEST_F(TelegramStateTest, AFailedReloadKeepsTheLinkAndSaysWhy)
{
    scriptStatus(testing::telegramLinkedStatus());
    auto state = makeState();
    ASSERT_TRUE(state->record().linked);
    // Scripted after the first load, so the failure meets a record that is already linked.
    service.on(QStringLiteral("GET"), QStringLiteral("my/telegram/store-status"), FakeResponse::failure(409, QStringLiteral("Telegram service unavailable")));
    // With true the failure stays silent; with false, in the next call, the same failure is
    // reported.
    testing::await(state->loadStatus(true));
    EXPECT_TRUE(messages.isEmpty());
    testing::await(state->loadStatus(false));
    EXPECT_TRUE(state->record().linked);
    // A load error belongs to a state with nothing to show. Here the earlier record is kept and
    // the reason goes out as a message.
    EXPECT_FALSE(state->loadError().has_value());
    EXPECT_EQ(messages, QStringList{QStringLiteral("error: Telegram service unavailable")});
}

TEST_F(TelegramStateTest, DisconnectingResetsTheRecord)
{
    scriptStatus(testing::telegramLinkedStatus());
    auto state = makeState();
    FakeResponse held = FakeResponse::ok(QJsonObject{});
    // The delay leaves time to look at the record while the request is still open.
    held.delayMs = 300;
    service.on(QStringLiteral("DELETE"), QStringLiteral("my/telegram/store-unlink"), held);
    // The task runs up to its first wait before it is returned, so the loading flag is already set
    // on the next line.
    auto task = state->unlink();
    EXPECT_TRUE(state->record().isLoading);
    // The link stays until the service has agreed; unlike the switches, nothing is changed ahead
    // of the answer.
    EXPECT_TRUE(state->record().linked);
    testing::await(std::move(task));
    // The whole record is compared, so a chat id, group name or category chat left behind would
    // fail here.
    EXPECT_EQ(state->record(), TgStoreState::reset());
    EXPECT_EQ(messages, QStringList{QStringLiteral("ok: Telegram disconnected")});
}

TEST_F(TelegramStateTest, ACategoryChatIsPolledUntilItLinksThenCanBeUnlinked)
{
    QJsonObject status = testing::telegramLinkedStatus();
    status.insert(QStringLiteral("routing_mode"), QStringLiteral("separate"));
    scriptStatus(status);
    service.on(QStringLiteral("POST"), QStringLiteral("my/telegram/generate-category-link"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("bot_link"), QStringLiteral("https://t.me/zvshop_bot?startgroup=ord1")},
                                            {QStringLiteral("link_command"), QStringLiteral("/link ord1")}}));
    // This sync answer says that the store is linked but names no category, so it must not be
    // taken for the order chat being linked.
    service.on(QStringLiteral("POST"), QStringLiteral("my/telegram/sync-store-group-link"), FakeResponse::ok(testing::telegramLinkedStatus()));
    auto state = makeState();
    QStringList sheets;
    // The page learns about the sheet through two signals, one to open it with the command and one
    // to close it. Both are connected before linking starts, so none is missed.
    QObject::connect(state.get(), &TelegramStoreBodyState::categorySheetRequested, state.get(),
                     [&](const QString &category, const QString &command) { sheets.append(category + u' ' + command); });
    int done = 0;
    QObject::connect(state.get(), &TelegramStoreBodyState::categorySheetDone, state.get(), [&] { ++done; });
    testing::await(state->linkCategoryChat(QStringLiteral("order")));
    EXPECT_EQ(lastBody("POST", "my/telegram/generate-category-link"), (QJsonObject{{QStringLiteral("category"), QStringLiteral("order")}}));
    // One call copies the command, opens the app and asks for the sheet, in this test all before
    // the await returns.
    EXPECT_EQ(clipboard->copies, QStringList{QStringLiteral("/link ord1")});
    EXPECT_EQ(launcher->opened, QStringList{QStringLiteral("tg://resolve?domain=zvshop_bot&startgroup=ord1")});
    EXPECT_EQ(sheets, QStringList{QStringLiteral("order /link ord1")});
    EXPECT_EQ(state->linkingCategory(), QStringLiteral("order"));

    // A tick syncs, then reads the status; still unlinked, so the sheet stays.
    service.clearRequests();
    state->categoryPollTick();
    // The preferences are read last in a tick, so their request shows that the sync and the status
    // request have gone out. The short wait after it lets the answers be handled.
    ASSERT_TRUE(testing::waitUntil([&] { return count("GET", "my/notifications/preferences") == 1; }));
    testing::spinFor(100);
    ASSERT_GE(service.requests().size(), 3);
    EXPECT_EQ(service.requests().at(0).path, QStringLiteral("my/telegram/sync-store-group-link"));
    EXPECT_EQ(service.requests().at(1).path, QStringLiteral("my/telegram/store-status"));
    EXPECT_EQ(done, 0);

    status.insert(QStringLiteral("categories"),
                  QJsonObject{{QStringLiteral("order"), QJsonObject{{QStringLiteral("chat_id"), QStringLiteral("-100777")}}}});
    // The status now names a chat for the category, and that ends the polling; the sync answer is
    // still the same as before.
    scriptStatus(status);
    state->categoryPollTick();
    ASSERT_TRUE(testing::waitUntil([&] { return done == 1; }));
    EXPECT_FALSE(state->isCategoryPolling());
    EXPECT_TRUE(state->linkingCategory().isEmpty());
    EXPECT_EQ(messages.last(), QStringLiteral("ok: Order Notifications linked!"));

    service.on(QStringLiteral("DELETE"), QStringLiteral("my/telegram/store-category-chat"), FakeResponse::ok(QJsonObject{}));
    // The low stock chat was never linked in this test; unlinking it still sends the request and
    // reports success.
    testing::await(state->unlinkCategoryChat(QStringLiteral("low_stock")));
    const auto deletes = service.requestsTo(QStringLiteral("DELETE"), QStringLiteral("my/telegram/store-category-chat"));
    ASSERT_EQ(deletes.size(), 1);
    // The category travels in the query of the DELETE, not in a body.
    EXPECT_EQ(deletes.first().queryValue(QStringLiteral("category")), QStringLiteral("low_stock"));
    EXPECT_TRUE(messages.contains(QStringLiteral("ok: Low Stock Alerts unlinked")));
}

TEST_F(TelegramStateTest, AStoppedCategoryPollSendsNoMoreTicks)
{
    scriptStatus(testing::telegramLinkedStatus());
    // The answer has neither link nor command, so there is nothing to launch.
    service.on(QStringLiteral("POST"), QStringLiteral("my/telegram/generate-category-link"), FakeResponse::ok(QJsonObject{}));
    auto state = makeState();
    testing::await(state->linkCategoryChat(QStringLiteral("low_stock")));
    EXPECT_TRUE(launcher->opened.isEmpty());
    state->stopCategoryPolling();
    // Called directly, as a tick already due when the polling stopped would be. It has to see that
    // the polling is over and send nothing.
    state->categoryPollTick();
    testing::spinFor(100);
    EXPECT_EQ(count("POST", "my/telegram/sync-store-group-link"), 0);
}

TEST_F(TelegramStateTest, TheLogHidesTheLinkCommandAndTheStartValue)
{
    // The same value sits in both fields, so hiding just one of them would still leave it in the
    // log.
    const QByteArray answer =
        R"({"success":true,"data":{"bot_link":"https://t.me/zvshop_bot?startgroup=tok3n42","link_command":"/link tok3n42"}})";
    const QString logged = ApiClient::maskForLog(answer);
    EXPECT_FALSE(logged.contains(QStringLiteral("tok3n42"))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("\"link_command\":\"***\""))) << logged.toStdString();
    // The command is replaced whole, but in the link only the start value goes, so the log still
    // shows which bot was meant.
    EXPECT_TRUE(logged.contains(QStringLiteral("startgroup=***"))) << logged.toStdString();
}

// The state goes with its page while a request is in flight; the answer that comes after
// reaches nothing: no message, no copy, no follow-up request.
TEST_F(TelegramStateTest, AnAnswerAfterTheStateIsGoneChangesNothing)
{
    service.on(QStringLiteral("POST"), QStringLiteral("my/telegram/store-verify-chat"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("chat_id"), QStringLiteral("42")}}));
    service.on(QStringLiteral("POST"), QStringLiteral("my/telegram/generate-store-group-link"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("bot_link"), QStringLiteral("https://t.me/zvshop_bot?startgroup=abc")},
                                            {QStringLiteral("link_command"), QStringLiteral("/link abc")}}));
    service.on(QStringLiteral("PUT"), QStringLiteral("my/telegram/store-chat-id"), FakeResponse::ok(QJsonObject{}));
    service.on(QStringLiteral("POST"), QStringLiteral("my/telegram/store-test-notification"), FakeResponse::ok(QJsonObject{}));
    service.on(QStringLiteral("DELETE"), QStringLiteral("my/telegram/store-unlink"), FakeResponse::ok(QJsonObject{}));
    // One call that is under way when its state goes. The method and path name the single request
    // it may send; `start` gets the state as an argument because each case makes a new one.
    struct Case {
        const char *name;
        const char *method;
        const char *path;
        std::function<Job<>(TelegramStoreBodyState &)> start;
    };
    const Case cases[] = {
        {"status", "GET", "my/telegram/store-status", [](TelegramStoreBodyState &s) { return s.loadStatus(false); }},
        {"chat check", "POST", "my/telegram/store-verify-chat",
         [](TelegramStoreBodyState &s) {
             s.setChatIdText(QStringLiteral("42"));
             return s.verifyChatId();
         }},
        {"group link", "POST", "my/telegram/generate-store-group-link",
         [](TelegramStoreBodyState &s) { return s.generateGroupLink(); }},
        {"test alert", "POST", "my/telegram/store-test-notification",
         [](TelegramStoreBodyState &s) { return s.sendTestNotification(); }},
        {"disconnect", "DELETE", "my/telegram/store-unlink", [](TelegramStoreBodyState &s) { return s.unlink(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scriptStatus(testing::telegramLinkedStatus());
        // The text 42 passes the chat id check, so the call under test is not stopped before its
        // request.
        auto state = makeState(QStringLiteral("42"));
        messages.clear();
        clipboard->copies.clear();
        // Making the state sent requests of its own; without this they would be counted against
        // the case.
        service.clearRequests();
        bool ended = false;
        // Marks the end of the job, whose result is otherwise not looked at. The captured
        // reference lives in the lambda object, so `watch` must be a named variable that outlasts
        // the waiting coroutine, while the job itself is moved into the coroutine.
        auto watch = [&ended](Job<> job) -> QCoro::Task<> {
            co_await std::move(job);
            ended = true;
        };
        auto watching = watch(c.start(*state));
        // Gone before the request has even left: its answer surely comes after.
        state.reset();
        // The job must still run to its end without the state; one that hung would fail here.
        ASSERT_TRUE(testing::waitUntil([&] { return ended; }));
        // Losing the state does not call the request back: it is sent once and its answer is
        // dropped.
        EXPECT_EQ(count(c.method, c.path), 1);
        // This catches the steps that would normally follow, such as reading the preferences after
        // the status.
        EXPECT_EQ(service.requests().size(), 1) << "no follow-up request";
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        EXPECT_TRUE(clipboard->copies.isEmpty());
    }
}

} // namespace
} // namespace zv
