#pragma once

#include <QFrame>

class QLabel;
class QToolButton;

namespace zv {

class PermissionCubit;
class SellerNavBadge;

// The tablet and mobile layouts' bar: the language button, the title and the notification
// button with its unread badge (only with ("notification", "view")). It is 80 high and folds to
// 56 as the home scrolls.
class ShopAppBar final : public QFrame {
    Q_OBJECT
public:
    static constexpr int toolbarHeight = 56;
    static constexpr int expandedHeight = 80;

    explicit ShopAppBar(PermissionCubit *permissions, QWidget *parent = nullptr);

    void setUnreadCount(int count);
    // How far the content below has scrolled; the bar folds by as much, down to its toolbar.
    void setScrollOffset(int offset);

Q_SIGNALS:
    void languagePressed();
    void notificationsPressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QToolButton *m_language;
    QLabel *m_title;
    QToolButton *m_notifications;
    SellerNavBadge *m_badge;
};

} // namespace zv
