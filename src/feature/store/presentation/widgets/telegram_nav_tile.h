#pragma once

#include "core/utils/job.h"
#include "feature/store/presentation/cubit/telegram_store_body_state.h"

#include <QFrame>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QLabel;

namespace zv {

class Navigator;

// The settings page's way to the Telegram page: whether a chat is linked, read when the tile
// is made and again each time the Telegram page closes.
class TelegramNavTile final : public QFrame {
    Q_OBJECT
public:
    // `open` pushes the Telegram page and finishes when it closes.
    TelegramNavTile(TelegramServices services, std::function<Job<>()> open, QWidget *parent = nullptr);

    bool isLinked() const { return m_linked; }
    Job<> checkStatus();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void refresh();
    void openPage();

    TelegramServices m_services;
    std::function<Job<>()> m_open;
    bool m_linked = false;
    std::optional<QString> m_chatType;
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_subtitle;
    QWidget *m_hint;
};

} // namespace zv
