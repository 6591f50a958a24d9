/*
 * Draws the customer display's small vector icons and scaled texts, and reads the clocks that
 * animate them. A clock runs evenly from 0 to 1; a view reads it through valueOf or folded, cuts
 * out a part with span, bends it with an easing curve and maps it to a size or opacity with lerp.
 * Colours and fonts come from the theme current at the call, so a view that caches its drawing has
 * to redraw after a look change.
 */
#include "feature/pos/presentation/widgets/customer_display_painting.h"

#include "shared/widgets/amount_label.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace zv::cdp {

qreal easeOutBack(qreal t)
{
    // From about t = 0.37 the curve lies above 1: t = 0.5 gives 1 - 0.338 + 0.425 = 1.088, and the
    // peak is about 1.1, so what it scales needs room for a tenth more.
    constexpr qreal c1 = 1.70158, c3 = c1 + 1;
    if (t <= 0 || t >= 1)
        return t <= 0 ? 0.0 : 1.0;
    return 1 + c3 * std::pow(t - 1, 3) + c1 * std::pow(t - 1, 2);
}

qreal elasticOut(qreal t)
{
    // Built on the first call and shared from then on. The curve overshoots 1 before it settles,
    // so the result can leave 0..1 although the input is clamped.
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::OutElastic);
        c.setAmplitude(1.0);
        c.setPeriod(0.4);
        return c;
    }();
    return curve.valueForProgress(std::clamp(t, 0.0, 1.0));
}

qreal span(qreal t, qreal from, qreal to)
{
    // span(0.25, 0.1, 0.7) gives 0.15 / 0.6 = 0.25. The two ends must differ, since their distance
    // is the divisor.
    return std::clamp((t - from) / (to - from), 0.0, 1.0);
}

qreal lerp(qreal a, qreal b, qreal t)
{
    // Not clamped: lerp(0.88, 1.0, 1.1) gives 1.012, which is how an overshooting curve reaches a
    // scale.
    return a + (b - a) * t;
}

qreal valueOf(const QVariantAnimation *clock)
{
    return clock->currentValue().toReal();
}

QVariantAnimation *makeClock(QWidget *owner, int ms, int loops, bool repaintAll)
{
    // The clock belongs to its owner and is returned stopped, so its position can also be set by
    // hand. A loop count of -1 never ends.
    auto *clock = new QVariantAnimation(owner);
    clock->setStartValue(0.0);
    clock->setEndValue(1.0);
    clock->setDuration(ms);
    clock->setLoopCount(loops);
    // Without this link the owner has to ask for its own repaints, which lets it refresh a small
    // patch instead of the whole widget.
    if (repaintAll)
        QObject::connect(clock, &QVariantAnimation::valueChanged, owner, qOverload<>(&QWidget::update));
    return clock;
}

QVariantAnimation *startedClock(QWidget *owner, int ms, int loops, bool repaintAll)
{
    auto *clock = makeClock(owner, ms, loops, repaintAll);
    clock->start();
    return clock;
}

qreal folded(const QVariantAnimation *clock)
{
    const qreal v = valueOf(clock);
    // Rises over the first half of the run and falls over the second: 0.25 and 0.75 both give 0.5.
    return v <= 0.5 ? v * 2 : 2 - v * 2;
}

const AppTheme &theme()
{
    return AppTheme::current();
}

QFont styleFont(TextRole role, int weight)
{
    QFont f = theme().font(role);
    if (weight > 0)
        f.setWeight(QFont::Weight(weight));
    return f;
}

QColor muted()
{
    return theme().scheme().onSurfaceVariant;
}

QColor onSurface()
{
    return theme().scheme().onSurface;
}

void drawText(QPainter &p, const QRectF &r, int flags, const QString &text, const QFont &f, const QColor &c)
{
    // The pen stays changed afterwards, so a caller that draws an outline next has to set its own.
    p.setPen(c);
    drawAmountText(p, r, flags, text, f);
}

void drawSwap(QPainter &p, const QRectF &r, int flags, const QString &shown, const QString &previous, qreal t,
              const QFont &f, const QColor &c)
{
    auto scaled = [&](const QString &text, qreal s) {
        // Skips a text that has shrunk to nothing and a missing predecessor. At t = 0.25 the old
        // text is drawn at 0.75 of its size and the new one at 0.25.
        if (s <= 0.001 || text.isEmpty())
            return;
        p.save();
        p.translate(r.center());
        p.scale(s, s);
        p.translate(-r.center());
        drawText(p, r, flags, text, f, c);
        p.restore();
    };
    scaled(previous, 1 - t);
    scaled(shown, t);
}

void drawBag(QPainter &p, const QPointF &c, qreal size, const QColor &color)
{
    p.save();
    p.setPen(QPen(color, size * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QRectF body(c.x() - size * 0.38, c.y() - size * 0.18, size * 0.76, size * 0.62);
    p.drawRoundedRect(body, size * 0.08, size * 0.08);
    QPainterPath handle;
    handle.moveTo(c.x() - size * 0.18, c.y() - size * 0.18);
    handle.cubicTo(c.x() - size * 0.18, c.y() - size * 0.5, c.x() + size * 0.18, c.y() - size * 0.5,
                   c.x() + size * 0.18, c.y() - size * 0.18);
    p.drawPath(handle);
    p.restore();
}

void drawReceipt(QPainter &p, const QRectF &r, const QColor &color)
{
    p.save();
    p.setPen(QPen(color, 2));
    p.setBrush(Qt::NoBrush);
    const QRectF body = r.adjusted(r.width() * 0.2, r.height() * 0.1, -r.width() * 0.2, -r.height() * 0.1);
    p.drawRect(body);
    for (int i = 1; i <= 3; ++i) {
        const qreal y = body.top() + body.height() * i / 4.0;
        p.drawLine(QPointF(body.left() + 4, y), QPointF(body.right() - 4, y));
    }
    p.restore();
}

void drawQrIcon(QPainter &p, const QRectF &r, const QColor &color)
{
    p.save();
    p.setPen(QPen(color, 2));
    p.setBrush(Qt::NoBrush);
    const qreal s = r.width() / 2.6;
    for (const QPointF &o : {r.topLeft(), QPointF(r.right() - s, r.top()), QPointF(r.left(), r.bottom() - s)})
        p.drawRect(QRectF(o, QSizeF(s, s)));
    p.fillRect(QRectF(r.right() - s * 0.8, r.bottom() - s * 0.8, s * 0.5, s * 0.5), color);
    p.restore();
}

void drawCheck(QPainter &p, const QPointF &c, qreal size, const QColor &color)
{
    p.save();
    p.setPen(QPen(color, size * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(c.x() - size * 0.3, c.y());
    path.lineTo(c.x() - size * 0.08, c.y() + size * 0.22);
    path.lineTo(c.x() + size * 0.32, c.y() - size * 0.2);
    p.drawPath(path);
    p.restore();
}

void drawDot(QPainter &p, const QPointF &c, qreal radius, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(c, radius, radius);
}

void drawStar(QPainter &p, const QPointF &c, qreal r, const QColor &color)
{
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        // Ten corners, 36 degrees apart from the top, alternate between the full radius and 0.45
        // of it, which makes five points.
        const qreal radius = i % 2 ? r * 0.45 : r;
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt(c.x() + radius * std::cos(a), c.y() + radius * std::sin(a));
        i ? star.lineTo(pt) : star.moveTo(pt);
    }
    star.closeSubpath();
    p.fillPath(star, color);
}

void drawPerson(QPainter &p, const QPointF &c, qreal size, const QColor &color)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QPointF(c.x(), c.y() - size * 0.18), size * 0.2, size * 0.2);
    p.drawChord(QRectF(c.x() - size * 0.38, c.y() + size * 0.05, size * 0.76, size * 0.7), 0, 180 * 16);
    p.restore();
}

void drawCash(QPainter &p, const QRectF &r, const QColor &color)
{
    p.save();
    p.setPen(QPen(color, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(1, r.height() * 0.2, -1, -r.height() * 0.2), 3, 3);
    p.drawEllipse(r.center(), r.height() * 0.14, r.height() * 0.14);
    p.restore();
}

} // namespace zv::cdp

namespace zv {

bool customerDisplayLookChanged(const QEvent *event)
{
    // Views drop their cached layers when this returns true, so an event that alters texts, fonts
    // or colours must be listed here or the old pixels stay on screen.
    switch (event->type()) {
    case QEvent::LanguageChange:
    case QEvent::FontChange:
    case QEvent::ApplicationFontChange:
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
        return true;
    default:
        return false;
    }
}

} // namespace zv
