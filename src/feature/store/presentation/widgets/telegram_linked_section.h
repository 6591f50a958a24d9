#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zv {

class TelegramAlertPreviewCard;
class TelegramClickable;
class TelegramStoreBodyState;

// What the page asks the user before the section acts, and the sheet it opens.
struct TelegramLinkedActions {
    std::function<void(const QString &category)> unlinkCategory; // asks, then unlinks
    std::function<void()> disconnect;                           // asks, then disconnects
    std::function<void()> showCommands;
};

// The Telegram page's layout while a chat is linked: the chat, its routing, the preview, the
// alert switches and language, the quick actions and the disconnect card.
class TelegramLinkedSection final : public QWidget {
    Q_OBJECT
public:
    TelegramLinkedSection(TelegramStoreBodyState *state, TelegramLinkedActions actions, QWidget *parent = nullptr);

    void refresh();

private:
    QWidget *buildChannelCard();
    QWidget *buildRouting();
    QWidget *buildToggles();
    QWidget *buildLanguage();
    QWidget *buildQuickActions();
    QWidget *buildDisconnect();
    void fillSeparateCard();

    QPointer<TelegramStoreBodyState> m_state;
    TelegramLinkedActions m_actions;
    QLabel *m_channelLine = nullptr;
    QLabel *m_channelIcon = nullptr;
    QLabel *m_chatIdLine = nullptr;
    QPushButton *m_allInOne = nullptr;
    QPushButton *m_separate = nullptr;
    QWidget *m_separateCard = nullptr;
    QVBoxLayout *m_separateRows = nullptr;
    QCheckBox *m_orderSwitch = nullptr;
    QCheckBox *m_lowStockSwitch = nullptr;
    QCheckBox *m_saleSwitch = nullptr;
    QPushButton *m_km = nullptr;
    QPushButton *m_en = nullptr;
    TelegramClickable *m_testTile = nullptr;
    QLabel *m_testSubtitle = nullptr;
    QLabel *m_testArrow = nullptr;
    QWidget *m_testSpinner = nullptr;
    QPushButton *m_disconnect = nullptr;
    TelegramAlertPreviewCard *m_preview = nullptr;
};

} // namespace zv
