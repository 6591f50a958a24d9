#pragma once

#include "feature/promotion/domain/entities/promotion.h"

#include <QColor>
#include <QDateTime>
#include <QFrame>
#include <QList>
#include <QRectF>

#include <functional>

class QLabel;
class QPushButton;

namespace zv {

// What a coupon card's buttons and a tap on it run; an action not given leaves its button
// disabled (the card inert for `onTap`).
struct CouponCardActions {
    std::function<void()> onEdit;
    std::function<void()> onPause;
    std::function<void()> onResume;
    std::function<void()> onDelete;
    std::function<void()> onTap;
};

// One coupon: its discount, status, name, minimum order, code with a copy chip, validity,
// usage and the edit, pause or resume and delete buttons. Cards are bound again as a list
// scrolls, so a card only paints what its coupon says.
class CouponCard final : public QFrame {
    Q_OBJECT
public:
    explicit CouponCard(QWidget *parent = nullptr);

    // `now` tells a coupon that has not started yet (scheduled) from an active one; the current
    // time when not given.
    void setCoupon(const Coupon &coupon, CouponCardActions actions, const QDateTime &now = {});
    const Coupon &coupon() const { return m_coupon; }

    // Where the 30 dashes of a divider `width` wide fall: the even ones of 60 equal segments.
    static QList<QRectF> dashRects(double width);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void copyCode();
    QDateTime m_now;
    void elideName();

    Coupon m_coupon;
    CouponCardActions m_actions;
    QColor m_accent;
    bool m_pressed = false;
    QWidget *m_badge;
    QWidget *m_status;
    QLabel *m_name;
    QLabel *m_minOrder;
    QWidget *m_codeBox;
    QLabel *m_code;
    QPushButton *m_copy;
    QLabel *m_validity;
    QWidget *m_usage;
    QPushButton *m_edit;
    QPushButton *m_pause;
    QPushButton *m_resume;
    QPushButton *m_delete;
};

} // namespace zv
