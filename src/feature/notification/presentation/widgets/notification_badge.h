#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QAbstractButton;

namespace zv {

class NotificationBadgeCubit;

// The pill text of an unread total: empty below 1, the number up to 99, then "99+".
QString notificationBadgeText(qint64 total);

// A button with the unread total drawn over its top-right corner (4 in from the right edge,
// 4 above the top edge). Without a holder, or below 1, the button shows alone.
class NotificationBadge final : public QWidget {
    Q_OBJECT
public:
    // Takes the button; `badge` may be null.
    NotificationBadge(QAbstractButton *button, std::shared_ptr<NotificationBadgeCubit> badge,
                      QWidget *parent = nullptr);
    ~NotificationBadge() override;

    QAbstractButton *button() const { return m_button; }
    // The pill's text now; empty while no pill shows.
    QString pillText() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void follow();
    void placePill();

    QAbstractButton *m_button;
    std::shared_ptr<NotificationBadgeCubit> m_badge;
    QWidget *m_pill;
};

} // namespace zv
