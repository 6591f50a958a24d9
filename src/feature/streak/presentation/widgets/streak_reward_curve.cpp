/*
 * Turns a list of streak days into bar records and paints them as a strip of rounded columns.
 * setDays converts the days through streakCurveBars, and only a result that differs from m_bars is
 * stored and followed by a repaint. paintEvent then draws from m_bars, so heights are settled
 * before painting, while horizontal positions follow the widget's current width.
 */
#include "feature/streak/presentation/widgets/streak_reward_curve.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace zv {

namespace {

const QColor kStreakCurveAmber(0xFF, 0xB3, 0x00);
const QColor kStreakCurveOrange(0xFF, 0x8A, 0x00);

} // namespace

QList<StreakCurveBar> streakCurveBars(const QList<StreakDayAdmin> &days)
{
    // Starting at 1 keeps the division below defined when the list holds only zero rewards.
    qint64 greatest = 1;
    for (const StreakDayAdmin &d : days)
        greatest = std::max(greatest, d.coins + d.bonusCoins);
    QList<StreakCurveBar> bars;
    for (const StreakDayAdmin &d : days) {
        const qint64 total = d.coins + d.bonusCoins;
        // With a greatest total of 200, a day of 50 gets 0.25 and a bar of 17.5 px; a day of 2
        // would get 0.01 but is raised to 0.05, so it still shows 3.5 px.
        const qreal factor = std::clamp(qreal(total) / qreal(greatest), 0.05, 1.0);
        bars.append({StreakRewardCurve::tallestBar * factor, total, d.day, d.day == 7});
    }
    return bars;
}

StreakRewardCurve::StreakRewardCurve(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("streakRewardCurve"));
    // The painting measures from this constant and not from height(), so the two must stay equal.
    setFixedHeight(stripHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StreakRewardCurve::setDays(const QList<StreakDayAdmin> &days)
{
    QList<StreakCurveBar> next = streakCurveBars(days);
    if (next.size() == m_bars.size()
        && std::equal(next.cbegin(), next.cend(), m_bars.cbegin(), [](const StreakCurveBar &a, const StreakCurveBar &b) {
               // Height alone would miss changes, since it is relative: 50 beside 100 and 100
               // beside 200 both give 35 px, yet their labels differ.
               return a.height == b.height && a.total == b.total && a.day == b.day && a.grand == b.grand;
           }))
        return;
    m_bars = std::move(next);
    update();
}

void StreakRewardCurve::paintEvent(QPaintEvent *)
{
    // Also guards the division by the number of bars below.
    if (m_bars.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont small = font();
    small.setPixelSize(11);
    const QFontMetrics metrics(small);
    const int labelHeight = metrics.height();
    // Room is tight: the tallest bar, two label rows and 6 px of gaps must fit in 110 px, so
    // labels may be at most 17 px high. At 14 px the base is 92, the tallest bar's top 22 and its
    // label's top 6.
    const qreal base = stripHeight - labelHeight - 4; // the common base line
    const qreal slot = qreal(width()) / qreal(m_bars.size());
    // Seven bars in 360 px get slots of about 51.4 px and bars of about 30.9 px; the 36 px cap
    // takes over once a slot is wider than 60 px.
    const qreal barWidth = std::min<qreal>(slot * 0.6, 36);
    for (qsizetype i = 0; i < m_bars.size(); ++i) {
        const StreakCurveBar &bar = m_bars.at(i);
        const qreal left = slot * qreal(i) + (slot - barWidth) / 2;
        const QRectF box(left, base - bar.height, barWidth, bar.height);
        // The gradient runs upward, so stop 0 is the foot of the bar and stop 1 its top.
        QLinearGradient fill(box.bottomLeft(), box.topLeft());
        if (bar.grand) {
            fill.setColorAt(0, kStreakCurveOrange);
            fill.setColorAt(1, kStreakCurveAmber);
        } else {
            QColor faint = kStreakCurveAmber;
            faint.setAlphaF(0.55);
            fill.setColorAt(0, faint);
            fill.setColorAt(1, kStreakCurveAmber);
        }
        QPainterPath path;
        path.addRoundedRect(box, 4, 4);
        painter.fillPath(path, fill);
        painter.setFont(small);
        painter.setPen(bar.grand ? kStreakCurveOrange : QColor(0x44, 0x44, 0x44));
        // The label spans the whole slot, not just the bar, so that longer numbers have more room.
        painter.drawText(QRectF(slot * qreal(i), box.top() - labelHeight - 2, slot, labelHeight), Qt::AlignCenter,
                         QString::number(bar.total));
        painter.setPen(QColor(0x66, 0x66, 0x66));
        painter.drawText(QRectF(slot * qreal(i), base + 4, slot, labelHeight), Qt::AlignCenter, QString::number(bar.day));
    }
}

} // namespace zv
