/*
 * Drives the linking of a store to Telegram, by chat id, by group link or per category, together
 * with its alert, routing and language settings. Methods copy m_record, edit the copy and hand it
 * to setRecord, which stores it and emits changed; results meant for the user go out through
 * message. Settings are shown first and put back if the request fails. After a group or category
 * link is generated, a timer polls the service until the link appears or polling is stopped. The
 * two loops have separate timers and running flags but update the same record.
 */
#include "feature/store/presentation/cubit/telegram_store_body_state.h"

#include "core/di/service_locator.h"
#include "core/network/api_client.h"
#include "core/services/clipboard.h"
#include "core/services/url_launcher.h"
#include "feature/store/data/services/telegram_links.h"

#include <QJsonObject>
#include <QTimer>

namespace zv {

namespace {

// Wraps one value as a JSON object: key "mode" with "separate" gives {"mode": "separate"}.
QJsonValue telegramBody(const char *key, const QJsonValue &value)
{
    return QJsonValue(QJsonObject{{QLatin1String(key), value}});
}

// These strings are what the service receives; a mode other than separate is sent as all_in_one.
QString telegramRoutingWire(TgRoutingMode mode)
{
    return mode == TgRoutingMode::separate ? QStringLiteral("separate") : QStringLiteral("all_in_one");
}

} // namespace

// Fills the gaps in the given services. The client has to be settled first, because the link
// domain and default bot are read from its settings; the clock has to be set because now() calls
// it unchecked.
TelegramStoreBodyState::TelegramStoreBodyState(TelegramServices services, const QString &storeChatId, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_chatIdText(storeChatId)
{
    if (!m_services.client)
        m_services.client = sl().get<ApiClient>();
    if (!m_services.launcher)
        m_services.launcher = std::make_shared<SystemUrlLauncher>();
    if (!m_services.clipboard)
        m_services.clipboard = std::make_shared<SystemClipboard>();
    if (!m_services.clock)
        m_services.clock = [] { return QDateTime::currentDateTimeUtc(); };
    if (m_services.linkDomain.isEmpty())
        m_services.linkDomain = m_services.client->settings().telegramLinkDomain;
    if (m_services.defaultBot.isEmpty())
        m_services.defaultBot = m_services.client->settings().telegramDefaultBot;
}

TelegramStoreBodyState::~TelegramStoreBodyState() = default;

bool TelegramStoreBodyState::isLinkPolling() const
{
    return m_linkPollTimer && m_linkPollTimer->isActive();
}

bool TelegramStoreBodyState::isCategoryPolling() const
{
    return m_categoryPollTimer && m_categoryPollTimer->isActive();
}

QDateTime TelegramStoreBodyState::now() const
{
    return m_services.clock();
}

// The one place that writes m_record. Callers pass a complete record, so they start from a copy of
// the current one unless they mean to reset it.
void TelegramStoreBodyState::setRecord(const TgStoreState &record)
{
    m_record = record;
    Q_EMIT changed();
}

// Reads the status and then the preferences, and replaces the record when both succeed. A silent
// run that fails changes nothing and says nothing. A loud one ends the loading view and reports
// the failure, as the load error before the first success and as a message after it.
Job<> TelegramStoreBodyState::loadStatus(bool silent)
{
    std::shared_ptr<ApiClient> client = m_services.client;
    if (!silent && m_loadError) {
        // A retry from the error view shows the loading view again.
        m_loadError.reset();
        TgStoreState loading = m_record;
        loading.isLoading = true;
        setRecord(loading);
    }
    std::optional<TgStoreState> next;
    QString failure;
    try {
        const ApiResponse<QJsonValue> status = co_await client->get<QJsonValue>(QStringLiteral("my/telegram/store-status"));
        const ApiResponse<QJsonValue> preferences =
            co_await client->get<QJsonValue>(QStringLiteral("my/notifications/preferences"));
        // m_record is read here, after both answers, so the new record builds on changes made
        // while the requests ran.
        next = telegramReadStatus(telegramDataObject(status.data.value_or(QJsonValue())),
                                  telegramDataObject(preferences.data.value_or(QJsonValue())), m_record);
    } catch (const std::exception &error) {
        failure = telegramApiError(error);
    }
    if (next) {
        m_everLoaded = true;
        m_loadError.reset();
        // Polling stops before the record is set, so a listener to changed already finds
        // isLinkPolling() false.
        if (next->linked)
            stopLinkPolling();
        setRecord(*next);
        co_return;
    }
    if (silent)
        co_return;
    // Copied again after the requests, so that clearing the loading flag does not undo other
    // changes to the record.
    TgStoreState kept = m_record;
    kept.isLoading = false;
    if (!m_everLoaded) {
        m_loadError = failure;
        setRecord(kept);
        co_return;
    }
    // What was last known stays on the page; the failure is said.
    setRecord(kept);
    Q_EMIT message(false, failure);
}

// A verification holds for one chat id. With "-100123" verified, a trailing space keeps it, since
// the text is trimmed for the comparison, while "-1001234" drops the id, title and type together.
void TelegramStoreBodyState::setChatIdText(const QString &text)
{
    m_chatIdText = text;
    if (m_verifiedChatId && text.trimmed() != *m_verifiedChatId) {
        m_verifiedChatId.reset();
        m_verifiedTitle.reset();
        m_verifiedChatType.reset();
    }
    Q_EMIT changed();
}

Job<> TelegramStoreBodyState::verifyChatId()
{
    std::shared_ptr<ApiClient> client = m_services.client;
    const QString text = m_chatIdText.trimmed();
    // A malformed id is reported without a request, and the earlier verification stays.
    if (const std::optional<QString> problem = telegramChatIdProblem(text)) {
        Q_EMIT message(false, *problem);
        co_return;
    }
    m_isVerifying = true;
    // The earlier result goes before the request, so linkChatId refuses while the new check runs
    // or after it fails.
    m_verifiedChatId.reset();
    m_verifiedTitle.reset();
    m_verifiedChatType.reset();
    Q_EMIT changed();
    std::optional<QJsonObject> data;
    QString failure;
    try {
        const ApiResponse<QJsonValue> answer = co_await client->post<QJsonValue>(
            QStringLiteral("my/telegram/store-verify-chat"), telegramBody("chat_id", text));
        data = telegramDataObject(answer.data.value_or(QJsonValue()));
        // The results are dropped on purpose: an exception from reading a field is caught here and
        // reported as a failed check. The same reads after the try would let it escape.
        telegramText(*data, "chat_id");
        telegramText(*data, "title");
        telegramText(*data, "chat_type");
    } catch (const std::exception &error) {
        data.reset();
        failure = telegramApiError(error);
    }
    m_isVerifying = false;
    if (!data) {
        Q_EMIT changed();
        Q_EMIT message(false, failure);
        co_return;
    }
    // The id from the answer wins over the typed text, and it is the one linkChatId sends.
    m_verifiedChatId = telegramText(*data, "chat_id").value_or(text);
    m_verifiedTitle = telegramText(*data, "title");
    m_verifiedChatType = telegramText(*data, "chat_type");
    Q_EMIT changed();
    const QString title = m_verifiedTitle.value_or(QString());
    // Without a title, or with an empty one, the message names the typed id.
    Q_EMIT message(true, QStringLiteral("Chat verified: ") + (title.isEmpty() ? text : title));
}

// Sends the id that verifyChatId stored, not the text field. After success the verification is
// used up and loadStatus fetches the record anew; if that reload fails, its message follows the
// success message.
Job<> TelegramStoreBodyState::linkChatId()
{
    std::shared_ptr<ApiClient> client = m_services.client;
    if (!m_verifiedChatId) {
        Q_EMIT message(false, QStringLiteral("Tap Verify first"));
        co_return;
    }
    m_isLinking = true;
    Q_EMIT changed();
    std::optional<QString> failure;
    try {
        co_await client->put<QJsonValue>(QStringLiteral("my/telegram/store-chat-id"), telegramBody("chat_id", *m_verifiedChatId));
    } catch (const std::exception &error) {
        failure = telegramApiError(error);
    }
    m_isLinking = false;
    if (failure) {
        Q_EMIT changed();
        Q_EMIT message(false, *failure);
        co_return;
    }
    Q_EMIT message(true, QStringLiteral("Telegram linked successfully!"));
    m_verifiedChatId.reset();
    m_verifiedTitle.reset();
    m_verifiedChatType.reset();
    Q_EMIT changed();
    co_await loadStatus(false);
}

// Asks for a new bot link and command, drops the old ones first, then starts polling for the group
// to appear. The record is copied again after the request, so changes made meanwhile survive.
Job<> TelegramStoreBodyState::generateGroupLink()
{
    std::shared_ptr<ApiClient> client = m_services.client;
    TgStoreState loading = m_record.withoutGroupLink();
    loading.isLoading = true;
    setRecord(loading);
    std::optional<std::pair<QString, QString>> link;
    QString failure;
    try {
        const ApiResponse<QJsonValue> answer =
            co_await client->post<QJsonValue>(QStringLiteral("my/telegram/generate-store-group-link"));
        const QJsonObject data = telegramDataObject(answer.data.value_or(QJsonValue()));
        // A missing field becomes an empty string, so the link counts as generated even if the
        // answer lacks the command.
        link = std::make_pair(telegramText(data, "bot_link").value_or(QString()),
                              telegramText(data, "link_command").value_or(QString()));
    } catch (const std::exception &error) {
        failure = telegramApiError(error);
    }
    TgStoreState next = m_record;
    next.isLoading = false;
    if (!link) {
        setRecord(next);
        Q_EMIT message(false, failure);
        co_return;
    }
    const auto &[botLink, command] = *link;
    next.generatedGroupLink = botLink;
    next.generatedGroupCommand = command;
    // Without a bot name in the link, the one already known stays.
    if (const std::optional<QString> bot = TelegramLinks{m_services.linkDomain}.botUsername(botLink))
        next.botUsername = bot;
    setRecord(next);
    // An empty command leaves the clipboard alone and shows no message; polling starts either way.
    if (!command.isEmpty()) {
        m_services.clipboard->setText(command);
        Q_EMIT message(true, QStringLiteral("Copied! Add bot to group — it may auto-link, or paste the command in the group."));
    }
    startLinkPolling();
}

void TelegramStoreBodyState::openGroupLink()
{
    if (!m_record.generatedGroupLink)
        return;
    // Polling starts before the launch and goes on if the launch fails, so a bot added by hand is
    // still noticed. It also begins a new five-minute period.
    startLinkPolling();
    if (!TelegramLinks{m_services.linkDomain}.openGroupLink(*m_services.launcher, *m_record.generatedGroupLink))
        Q_EMIT message(false, QStringLiteral("Could not open Telegram. Copy the /link command and add the bot manually."));
}

// Asks the service whether the group is linked and merges the answer into the record. The polling
// ticks call it silently, which hides failures and the "not linked yet" message; a newly found
// link is announced in both cases.
Job<> TelegramStoreBodyState::syncGroupLink(bool silent)
{
    std::shared_ptr<ApiClient> client = m_services.client;
    // Remembered before the request, so success is announced on the change from unlinked to linked
    // and not again for a store that was linked already.
    const bool wasLinked = m_record.linked;
    std::optional<TgStoreState> next;
    QString failure;
    try {
        const ApiResponse<QJsonValue> answer =
            co_await client->post<QJsonValue>(QStringLiteral("my/telegram/sync-store-group-link"));
        const QJsonObject data = telegramDataObject(answer.data.value_or(QJsonValue()));
        TgStoreState read = m_record;
        // Counts as linked on a JSON true alone; a missing field, a null or the text "true" reads
        // as not linked.
        read.linked = data.value(QLatin1String("linked")) == QJsonValue(true);
        // Fields absent from the answer keep their last known values.
        if (std::optional<QString> v = telegramText(data, "chat_id"))
            read.chatId = v;
        if (std::optional<QString> v = telegramText(data, "chat_type"))
            read.chatType = v;
        if (std::optional<QString> v = telegramText(data, "group_name"))
            read.groupName = v;
        if (std::optional<QString> v = telegramText(data, "linked_at"))
            read.linkedAt = v;
        next = read;
    } catch (const std::exception &error) {
        failure = telegramApiError(error);
    }
    if (!next) {
        if (!silent)
            Q_EMIT message(false, failure);
        co_return;
    }
    if (next->linked && !wasLinked) {
        stopLinkPolling();
        setRecord(next->withoutGroupLink());
        Q_EMIT message(true, QStringLiteral("Telegram group linked successfully!"));
        co_return;
    }
    setRecord(*next);
    if (!next->linked && !silent)
        Q_EMIT message(false, QStringLiteral("Not linked yet. Paste /link in the group, then tap Check again."));
}

void TelegramStoreBodyState::cancelGroupLink()
{
    stopLinkPolling();
    setRecord(m_record.withoutGroupLink());
}

// Stopping first leaves at most one link timer and gives the new run its own start time. The timer
// is a child of this object and goes with it.
void TelegramStoreBodyState::startLinkPolling()
{
    stopLinkPolling();
    m_linkPollTimer = new QTimer(this);
    m_linkPollTimer->setObjectName(QStringLiteral("telegramLinkPollTimer"));
    m_linkPollTimer->setInterval(m_services.pollIntervalMs);
    connect(m_linkPollTimer, &QTimer::timeout, this, &TelegramStoreBodyState::linkPollTick);
    m_linkPollStarted = now();
    m_linkPollTimer->start();
}

void TelegramStoreBodyState::stopLinkPolling()
{
    if (!m_linkPollTimer)
        return;
    m_linkPollTimer->stop();
    // Deleted later because linkPollTick, a slot of this same timer, can get here. The pointer is
    // cleared at once, so isLinkPolling() is false from now on.
    m_linkPollTimer->deleteLater();
    m_linkPollTimer = nullptr;
}

// The time limit is 300000 ms: at 299999 ms a tick still asks the service, at 300000 ms it ends
// the loop. With the default interval of 3000 ms that is about a hundred ticks.
void TelegramStoreBodyState::linkPollTick()
{
    if (!isLinkPolling())
        return;
    // The ready card promises a link within five minutes; the loop ends there.
    if (m_record.linked || m_linkPollStarted.msecsTo(now()) >= kLinkPollLimitMs) {
        stopLinkPolling();
        return;
    }
    // Keeps requests from overlapping. If one starts at 3 s and takes 7 s, the ticks at 6 s and 9
    // s do nothing and the one at 12 s asks again.
    if (m_linkTickRunning)
        return;
    m_linkTickRunning = true;
    (void)runLinkTick();
}

// syncGroupLink handles a failed request itself, so the flag is cleared after failures too and the
// loop can go on.
Job<> TelegramStoreBodyState::runLinkTick()
{
    co_await syncGroupLink(true);
    m_linkTickRunning = false;
}

// Generates a link for one category, copies its command, opens Telegram and polls until the chat
// is linked. m_linkingCategory marks the category from before the request; empty means none is
// being linked.
Job<> TelegramStoreBodyState::linkCategoryChat(QString category)
{
    std::shared_ptr<ApiClient> client = m_services.client;
    m_linkingCategory = category;
    Q_EMIT changed();
    std::optional<std::pair<QString, QString>> link;
    QString failure;
    try {
        const ApiResponse<QJsonValue> answer = co_await client->post<QJsonValue>(
            QStringLiteral("my/telegram/generate-category-link"), telegramBody("category", category));
        const QJsonObject data = telegramDataObject(answer.data.value_or(QJsonValue()));
        link = std::make_pair(telegramText(data, "bot_link").value_or(QString()),
                              telegramText(data, "link_command").value_or(QString()));
    } catch (const std::exception &error) {
        failure = telegramApiError(error);
    }
    if (!link) {
        m_linkingCategory.clear();
        Q_EMIT changed();
        Q_EMIT message(false, failure);
        co_return;
    }
    const auto &[botLink, command] = *link;
    if (!command.isEmpty())
        m_services.clipboard->setText(command);
    // An empty link skips the launch and its message. A failed launch does not end the attempt,
    // since the command can still be pasted by hand.
    if (!botLink.isEmpty() && !TelegramLinks{m_services.linkDomain}.openGroupLink(*m_services.launcher, botLink))
        Q_EMIT message(false, QStringLiteral("Could not open Telegram. Add the bot manually and paste the /link command from your clipboard."));
    startCategoryPolling(category);
    Q_EMIT categorySheetRequested(category, command);
}

// Replaces a running timer directly instead of calling stopCategoryPolling, which would clear the
// category and emit changed in between.
void TelegramStoreBodyState::startCategoryPolling(const QString &category)
{
    if (m_categoryPollTimer) {
        m_categoryPollTimer->stop();
        m_categoryPollTimer->deleteLater();
    }
    // Set again because stopCategoryPolling may have cleared it while the link was being
    // generated.
    m_linkingCategory = category;
    m_categoryPollTimer = new QTimer(this);
    m_categoryPollTimer->setObjectName(QStringLiteral("telegramCategoryPollTimer"));
    m_categoryPollTimer->setInterval(m_services.pollIntervalMs);
    connect(m_categoryPollTimer, &QTimer::timeout, this, &TelegramStoreBodyState::categoryPollTick);
    m_categoryPollTimer->start();
}

// Also works without a timer, and emits changed just when a category was set, so a repeated call
// is silent.
void TelegramStoreBodyState::stopCategoryPolling()
{
    if (m_categoryPollTimer) {
        m_categoryPollTimer->stop();
        m_categoryPollTimer->deleteLater();
        m_categoryPollTimer = nullptr;
    }
    if (!m_linkingCategory.isEmpty()) {
        m_linkingCategory.clear();
        Q_EMIT changed();
    }
}

void TelegramStoreBodyState::categoryPollTick()
{
    // A tick without an active timer does nothing, and a slow request makes later ticks skip
    // instead of overlapping.
    if (!isCategoryPolling() || m_categoryTickRunning)
        return;
    m_categoryTickRunning = true;
    (void)runCategoryTick(m_linkingCategory);
}

// Takes the category by value because m_linkingCategory can be cleared or replaced during the
// requests. syncCategoryChat catches its own request failure, so the flag is reset then too.
Job<> TelegramStoreBodyState::runCategoryTick(QString category)
{
    co_await syncCategoryChat(category);
    m_categoryTickRunning = false;
}

// Has the service sync first, then reloads the record silently, since the category chats are read
// from there and not from the sync answer.
Job<> TelegramStoreBodyState::syncCategoryChat(QString category)
{
    std::shared_ptr<ApiClient> client = m_services.client;
    try {
        co_await client->post<QJsonValue>(QStringLiteral("my/telegram/sync-store-group-link"));
    } catch (const std::exception &) {
        // A failed tick is tried again by the next one.
        co_return;
    }
    co_await loadStatus(true);
    // The wait may have outlasted the attempt: if polling stopped or another category took over,
    // this result must not close the new sheet or announce a link.
    if (!isCategoryPolling() || m_linkingCategory != category)
        co_return;
    // "order" selects the order chat; other names fall to the low-stock chat.
    const TgCategoryChat &chat = category == QLatin1String("order") ? m_record.orderChat : m_record.lowStockChat;
    if (!chat.linked())
        co_return;
    // Polling ends before the signals, so their receivers find no category in progress.
    stopCategoryPolling();
    Q_EMIT categorySheetDone();
    Q_EMIT message(true, telegramCategoryLabel(category) + QStringLiteral(" linked!"));
}

// The record is not edited here: success reloads it from the service, failure leaves it as it was.
Job<> TelegramStoreBodyState::unlinkCategoryChat(QString category)
{
    std::shared_ptr<ApiClient> client = m_services.client;
    std::optional<QString> failure;
    try {
        co_await client->del<QJsonValue>(QStringLiteral("my/telegram/store-category-chat?category=") + category);
    } catch (const std::exception &error) {
        failure = telegramApiError(error);
    }
    if (failure) {
        Q_EMIT message(false, *failure);
        co_return;
    }
    Q_EMIT message(true, telegramCategoryLabel(category) + QStringLiteral(" unlinked"));
    co_await loadStatus(false);
}

// Shows the new mode at once and puts the old one back if the request fails. Choosing the current
// mode sends nothing.
Job<> TelegramStoreBodyState::setRoutingMode(TgRoutingMode mode)
{
    if (mode == m_record.routingMode)
        co_return;
    std::shared_ptr<ApiClient> client = m_services.client;
    const TgRoutingMode old = m_record.routingMode;
    TgStoreState next = m_record;
    next.routingMode = mode;
    setRecord(next);
    std::optional<QString> failure;
    try {
        co_await client->put<QJsonValue>(QStringLiteral("my/telegram/store-routing-mode"),
                                         telegramBody("mode", telegramRoutingWire(mode)));
    } catch (const std::exception &error) {
        failure = telegramApiError(error);
    }
    if (!failure)
        co_return;
    // Starts from the current record and not from a copy made before the request, so just the mode
    // goes back. An alert switched during the request, for example, keeps its new value.
    TgStoreState restored = m_record;
    restored.routingMode = old;
    setRecord(restored);
    Q_EMIT message(false, *failure);
}

// Shared by the three alert switches: field selects the flag in the record, key the name sent to
// the service. The key is a bare pointer kept by the coroutine, so it has to outlive the call, as
// the callers' string literals do. A failure restores that one flag.
Job<> TelegramStoreBodyState::toggleAlert(const char *key, bool TgStoreState::*field, bool on)
{
    std::shared_ptr<ApiClient> client = m_services.client;
    const bool old = m_record.*field;
    TgStoreState next = m_record;
    next.*field = on;
    setRecord(next);
    std::optional<QString> failure;
    try {
        co_await client->put<QJsonValue>(QStringLiteral("my/telegram/notifications"), telegramBody(key, on));
    } catch (const std::exception &error) {
        failure = telegramApiError(error);
    }
    if (!failure)
        co_return;
    TgStoreState restored = m_record;
    restored.*field = old;
    setRecord(restored);
    Q_EMIT message(false, *failure);
}

// No coroutine of its own: it passes on the Job of toggleAlert, as the two switches below do.
Job<> TelegramStoreBodyState::toggleOrderAlerts(bool on)
{
    return toggleAlert("order_updates", &TgStoreState::orderAlerts, on);
}

Job<> TelegramStoreBodyState::toggleLowStockAlerts(bool on)
{
    return toggleAlert("enable_low_stock", &TgStoreState::lowStockAlerts, on);
}

Job<> TelegramStoreBodyState::toggleSaleTrackingAlerts(bool on)
{
    return toggleAlert("enable_sale_tracking", &TgStoreState::saleTrackingAlerts, on);
}

// Follows the same pattern as setRoutingMode, but also sends the request when the language is
// unchanged.
Job<> TelegramStoreBodyState::setLanguage(QString code)
{
    std::shared_ptr<ApiClient> client = m_services.client;
    const QString old = m_record.language;
    TgStoreState next = m_record;
    next.language = code;
    setRecord(next);
    std::optional<QString> failure;
    try {
        co_await client->put<QJsonValue>(QStringLiteral("my/telegram/language"), telegramBody("language", code));
    } catch (const std::exception &error) {
        failure = telegramApiError(error);
    }
    if (!failure)
        co_return;
    TgStoreState restored = m_record;
    restored.language = old;
    setRecord(restored);
    Q_EMIT message(false, *failure);
}

Job<> TelegramStoreBodyState::sendTestNotification()
{
    // Needs a linked chat id, and ignores a second call while the first is still running.
    if (!m_record.chatId || m_record.chatId->isEmpty() || m_isSendingTest)
        co_return;
    std::shared_ptr<ApiClient> client = m_services.client;
    m_isSendingTest = true;
    Q_EMIT changed();
    std::optional<QString> failure;
    try {
        co_await client->post<QJsonValue>(QStringLiteral("my/telegram/store-test-notification"));
    } catch (const std::exception &error) {
        failure = telegramApiError(error);
    }
    m_isSendingTest = false;
    Q_EMIT changed();
    // An empty failure means success, so the one optional decides both the flag and the text.
    Q_EMIT message(!failure, failure.value_or(QStringLiteral("Test notification sent to your Telegram!")));
}

// Shows loading during the request. Success replaces the whole record with the reset one; failure
// keeps the record and just ends the loading.
Job<> TelegramStoreBodyState::unlink()
{
    std::shared_ptr<ApiClient> client = m_services.client;
    TgStoreState busy = m_record;
    busy.isLoading = true;
    setRecord(busy);
    std::optional<QString> failure;
    try {
        co_await client->del<QJsonValue>(QStringLiteral("my/telegram/store-unlink"));
    } catch (const std::exception &error) {
        failure = telegramApiError(error);
    }
    if (failure) {
        TgStoreState kept = m_record;
        kept.isLoading = false;
        setRecord(kept);
        Q_EMIT message(false, *failure);
        co_return;
    }
    setRecord(TgStoreState::reset());
    Q_EMIT message(true, QStringLiteral("Telegram disconnected"));
}

void TelegramStoreBodyState::openBot()
{
    // A missing or empty bot name in the record falls back to the default bot.
    const QString bot = m_record.botUsername && !m_record.botUsername->isEmpty() ? *m_record.botUsername : m_services.defaultBot;
    const QString link = QStringLiteral("https://") + m_services.linkDomain + u'/' + bot;
    TelegramLinks{m_services.linkDomain}.openBotLink(*m_services.launcher, link);
}

void TelegramStoreBodyState::copyToClipboard(const QString &text)
{
    m_services.clipboard->setText(text);
}

} // namespace zv
