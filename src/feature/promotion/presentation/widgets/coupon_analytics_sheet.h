#pragma once

#include "feature/promotion/domain/entities/coupon_analytics.h"

#include <QList>
#include <QPointF>
#include <QWidget>

class QLabel;

namespace zv {

// One coupon's analysis: four totals, its use over time as a line and its customer segments.
// It is sized by the window that opened it (`hostWidth`), not by the dialog or sheet it sits in.
class CouponAnalyticsSheet final : public QWidget {
    Q_OBJECT
public:
    CouponAnalyticsSheet(CouponAnalytics analytics, bool isDialog, int hostWidth, QWidget *parent = nullptr);

    // The line's points: the i-th usage entry at (i, its count).
    static QList<QPointF> chartPoints(const CouponAnalytics &analytics);
    // 4 on desktop and tablet windows, 2 on a phone's.
    static int metricColumns(int hostWidth);
    // The column's widest: 780 on a desktop window, 720 on a tablet's, none on a phone's.
    static int maxContentWidth(int hostWidth);

    bool isDialog() const { return m_isDialog; }
    // Names the coupon under the title: its code and its name, as plain text.
    void setCoupon(const QString &code, const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CouponAnalytics m_analytics;
    bool m_isDialog;
    QLabel *m_coupon = nullptr;
};

} // namespace zv
