#pragma once

#include "feature/notification/domain/entities/notification_item.h"

#include <QColor>
#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QFrame;
class QVariantAnimation;

namespace zv {

// The age of an entry as the inbox shows it: "just now", "5m", "3h", "2d", "4mo", "1y"; empty
// without a time. A time in the future is "just now".
QString notificationTimeAgo(const std::optional<QDateTime> &createdAt, const QDateTime &now);

// The square colour, icon colour and icon name of an entry's category.
struct NotificationIconStyle {
    QColor square;
    QColor icon;
    QString iconName;
};
NotificationIconStyle notificationIconStyle(NotificationCategory category);

// One inbox row. A click calls the tap action; an unread row dragged from right to left past
// `swipeThreshold` of its width calls the mark-read action and springs back. A read row does
// not move.
class NotificationTile final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal swipeThreshold = 0.4;
    // A press that moves less than this stays a tap.
    static constexpr int tapSlop = 8;

    NotificationTile(NotificationItem item, std::function<void()> onTap, std::function<void()> onMarkRead,
                     const QDateTime &now, QWidget *parent = nullptr);
    ~NotificationTile() override;

    const NotificationItem &item() const { return m_item; }
    // How far the row is pulled to the left now.
    int swipeOffset() const { return m_offset; }
    bool isPressed() const { return m_pressAt.has_value(); }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setOffset(int offset);
    void springBack();
    QString titleText() const;
    void placeMessage();

    NotificationItem m_item;
    std::function<void()> m_onTap;
    std::function<void()> m_onMarkRead;
    QFrame *m_card;
    QLabel *m_title;
    QLabel *m_message;
    QVariantAnimation *m_spring;
    std::optional<QPoint> m_pressAt;
    bool m_dragging = false;
    int m_offset = 0;
};

} // namespace zv
