#pragma once

#include "feature/streak/data/models/streak_admin_models.h"

#include <QList>
#include <QWidget>

namespace zv {

// One bar of the reward curve: its height in pixels, the day's total above it, its day below.
struct StreakCurveBar {
    qreal height = 0;
    qint64 total = 0;
    qint64 day = 0;
    bool grand = false; // day 7, found by its number
};

// 70 px times total / max(greatest total, 1), the factor kept within 0.05 and 1.
QList<StreakCurveBar> streakCurveBars(const QList<StreakDayAdmin> &days);

// The bars of the seven days on a common base line, painted by hand.
class StreakRewardCurve final : public QWidget {
    Q_OBJECT
public:
    static constexpr int stripHeight = 110;
    static constexpr qreal tallestBar = 70;

    explicit StreakRewardCurve(QWidget *parent = nullptr);

    void setDays(const QList<StreakDayAdmin> &days);
    const QList<StreakCurveBar> &bars() const { return m_bars; }

    QSize sizeHint() const override { return {360, stripHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<StreakCurveBar> m_bars;
};

} // namespace zv
