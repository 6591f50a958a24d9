#pragma once

#include "core/utils/job.h"
#include "feature/store/presentation/cubit/telegram_store_state.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace zv {

class ApiClient;
class Clipboard;
class UrlLauncher;

// What the Telegram page works with; each one left empty comes from the service registry,
// the system or the settings.
struct TelegramServices {
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<UrlLauncher> launcher;
    std::shared_ptr<Clipboard> clipboard;
    std::function<QDateTime()> clock;
    int pollIntervalMs = 3000;
    int feedbackMs = 2000;
    QString linkDomain;
    QString defaultBot;
};

// The Telegram page's state: the record, the manual chat id, the busy flags and both polling
// loops. It calls the service's Telegram routes itself and tells the page through signals;
// it lives as long as the page, so an answer arriving after the page closed is dropped.
class TelegramStoreBodyState final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kLinkPollLimitMs = 5 * 60 * 1000;

    TelegramStoreBodyState(TelegramServices services, const QString &storeChatId, QObject *parent = nullptr);
    ~TelegramStoreBodyState() override;

    const TgStoreState &record() const { return m_record; }
    // The first load's failure: shown in place of the layouts, with a retry.
    const std::optional<QString> &loadError() const { return m_loadError; }
    const QString &chatIdText() const { return m_chatIdText; }
    const std::optional<QString> &verifiedChatId() const { return m_verifiedChatId; }
    const std::optional<QString> &verifiedTitle() const { return m_verifiedTitle; }
    const std::optional<QString> &verifiedChatType() const { return m_verifiedChatType; }
    bool isVerifying() const { return m_isVerifying; }
    bool isLinking() const { return m_isLinking; }
    bool isSendingTest() const { return m_isSendingTest; }
    const QString &linkingCategory() const { return m_linkingCategory; }
    bool isLinkPolling() const;
    bool isCategoryPolling() const;
    const TelegramServices &services() const { return m_services; }

    Job<> loadStatus(bool silent = false);
    void setChatIdText(const QString &text);
    Job<> verifyChatId();
    Job<> linkChatId();
    Job<> generateGroupLink();
    void openGroupLink();
    Job<> syncGroupLink(bool silent = false);
    void cancelGroupLink();
    Job<> linkCategoryChat(QString category);
    void stopCategoryPolling();
    // After the user confirmed.
    Job<> unlinkCategoryChat(QString category);
    Job<> setRoutingMode(TgRoutingMode mode);
    Job<> toggleOrderAlerts(bool on);
    Job<> toggleLowStockAlerts(bool on);
    Job<> toggleSaleTrackingAlerts(bool on);
    Job<> setLanguage(QString code);
    Job<> sendTestNotification();
    // After the user confirmed.
    Job<> unlink();
    // "Open ZV Shop Bot".
    void openBot();
    void copyToClipboard(const QString &text);

    // One tick of each loop, as its timer runs it.
    void linkPollTick();
    void categoryPollTick();

Q_SIGNALS:
    void changed();
    void message(bool success, const QString &text);
    void categorySheetRequested(const QString &category, const QString &command);
    void categorySheetDone();

private:
    void setRecord(const TgStoreState &record);
    void startLinkPolling();
    void stopLinkPolling();
    void startCategoryPolling(const QString &category);
    Job<> toggleAlert(const char *key, bool TgStoreState::*field, bool on);
    // A tick's work, then the loop may tick again.
    Job<> runLinkTick();
    Job<> runCategoryTick(QString category);
    Job<> syncCategoryChat(QString category);
    QDateTime now() const;

    TelegramServices m_services;
    TgStoreState m_record = TgStoreState::initial();
    std::optional<QString> m_loadError;
    bool m_everLoaded = false;
    QString m_chatIdText;
    std::optional<QString> m_verifiedChatId;
    std::optional<QString> m_verifiedTitle;
    std::optional<QString> m_verifiedChatType;
    bool m_isVerifying = false;
    bool m_isLinking = false;
    bool m_isSendingTest = false;
    QString m_linkingCategory;
    QTimer *m_linkPollTimer = nullptr;
    QTimer *m_categoryPollTimer = nullptr;
    QDateTime m_linkPollStarted;
    bool m_linkTickRunning = false;
    bool m_categoryTickRunning = false;
};

} // namespace zv
