/*
 * Paints the onboarding drawings with plain QPainter calls and keeps nothing between frames.
 * paintOnboardingIllustration draws the disc and ring in the coordinates of the given area, then
 * moves the origin to its centre and scales, so the scene functions work in fixed units around (0,
 * 0) with y pointing down. After that it returns to the area's coordinates for the dots. The
 * scenes set pens and brushes freely, since the enclosing save and restore put the caller's
 * painter back.
 */
#include "feature/onboarding/presentation/widgets/onboarding_illustration.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <array>

namespace zv {

namespace {

const QColor kOnboardingIllustrationAmber(0xFB, 0xA2, 0x05);
const QColor kBrown(0x92, 0x40, 0x0E);
const QColor kGreen(0x4A, 0xDE, 0x80);

QColor onboardingIllustrationWhite(qreal opacity)
{
    return QColor(255, 255, 255, qBound(0, qRound(255 * opacity), 255));
}

// Multiplies the colour's own alpha, so an already translucent colour gets fainter still.
QColor faded(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

// A blurred-looking shadow: a few widening, fainter copies of the shape below it.
void softShadow(QPainter &p, const QRectF &rect, qreal radius, qreal opacity)
{
    p.setPen(Qt::NoPen);
    // The widest copy comes first and is the faintest: at opacity 1 the alphas are 6, 9 and 18 for
    // i = 3, 2 and 1. Each is moved down by 3, so more of the shadow shows below the shape than
    // above it. The pen stays off afterwards, which the callers rely on for their fills.
    for (int i = 3; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, qRound(18 * opacity / i)));
        p.drawRoundedRect(rect.adjusted(-i, -i + 3, i, i + 3), radius + i, radius + i);
    }
}

void drawStore(QPainter &p)
{
    const QRectF building(-80, -50, 160, 120);
    softShadow(p, building, 12, 1);
    p.setBrush(Qt::white);
    p.drawRoundedRect(building, 12, 12);
    // The band across the top and the awning flaps above it.
    QPainterPath band;
    band.addRoundedRect(QRectF(-80, -50, 160, 22), 12, 12);
    band.addRect(QRectF(-80, -38, 160, 10));
    p.setBrush(kOnboardingIllustrationAmber);
    p.drawPath(band.simplified());
    p.setBrush(kBrown);
    // Four triangles, each 40 wide, cover the building's width of 160 exactly and point up to -74.
    for (int i = 0; i < 4; ++i) {
        const qreal x = -80 + i * 40;
        const QPointF flap[] = {{x, -50}, {x + 40, -50}, {x + 20, -74}};
        p.drawPolygon(flap, 3);
    }
    p.setBrush(kOnboardingIllustrationAmber);
    // The columns span -66 to -34 and 34 to 66, mirrored about the centre, which leaves the middle
    // free for the door. The rows start at -18 and 16.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col)
            p.drawRoundedRect(QRectF(col == 0 ? -66 : 34, -18 + row * 34, 32, 24), 4, 4);
    QPainterPath door;
    door.addRoundedRect(QRectF(-18, 10, 36, 60), 10, 10);
    door.addRect(QRectF(-18, 50, 36, 20));
    p.setBrush(QColor(0xFD, 0xE6, 0xB8));
    p.drawPath(door.simplified());
    p.setBrush(kOnboardingIllustrationAmber);
    p.drawEllipse(QPointF(10, 42), 3, 3);
}

void drawProductCard(QPainter &p, const QPointF &centre, qreal angle, qreal opacity)
{
    p.save();
    // Moving before rotating turns the card about its own centre; the other order would swing it
    // around the middle of the scene. The card is then laid out around (0, 0), and restore gives
    // the next card the scene's axes back.
    p.translate(centre);
    p.rotate(angle);
    const QRectF card(-48, -62, 96, 124);
    softShadow(p, card, 12, opacity);
    p.setBrush(onboardingIllustrationWhite(opacity));
    p.drawRoundedRect(card, 12, 12);
    p.setBrush(faded(kOnboardingIllustrationAmber, opacity));
    p.drawRoundedRect(QRectF(-38, -52, 76, 58), 8, 8);
    p.drawRoundedRect(QRectF(-38, 14, 56, 9), 4, 4);
    p.setBrush(faded(QColor(0xF3, 0xF4, 0xF6), opacity));
    p.drawRoundedRect(QRectF(-38, 30, 40, 8), 4, 4);
    p.setBrush(faded(kOnboardingIllustrationAmber, opacity));
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(14 + i * 10, 48), 3, 3);
    p.restore();
}

void drawProducts(QPainter &p)
{
    // Back to front: the faintest card lies at the bottom and the nearly opaque one is painted
    // last, over the others.
    drawProductCard(p, QPointF(46, -10), 12, 0.28);
    drawProductCard(p, QPointF(12, -2), 4, 0.52);
    drawProductCard(p, QPointF(-26, 8), -6, 0.92);
}

// The bars, the grid and the curve stand still; t changes just the halos around the curve's
// points.
void drawAnalytics(QPainter &p, qreal t)
{
    const QRectF chart(-100, -70, 200, 140);
    p.setPen(QPen(onboardingIllustrationWhite(0.18), 1));
    for (int i = 0; i < 5; ++i) {
        // The lines lie at -70, -42, -14, 14 and 42. The bottom edge at 70 gets its stronger line
        // at the end, over the feet of the bars.
        const qreal y = chart.top() + i * chart.height() / 5;
        p.drawLine(QPointF(chart.left(), y), QPointF(chart.right(), y));
    }
    const std::array<qreal, 5> heights{0.35, 0.55, 0.45, 0.75, 0.9};
    const qreal barWidth = 24;
    p.setPen(Qt::NoPen);
    std::array<QPointF, 5> points;
    for (int i = 0; i < 5; ++i) {
        // Bars start at -86, -46, -6, 34 and 74, so the last one ends at 98, inside the chart's
        // right edge at 100.
        const qreal x = chart.left() + 14 + i * 40;
        const qreal h = heights[size_t(i)] * chart.height();
        const QRectF bar(x, chart.bottom() - h, barWidth, h);
        QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
        fill.setColorAt(0, onboardingIllustrationWhite(0.85));
        fill.setColorAt(1, onboardingIllustrationWhite(0.25));
        p.setBrush(fill);
        p.drawRoundedRect(bar, 5, 5);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(bar.left(), bar.top(), barWidth, 4), 2, 2);
        // The curve passes 18 above the middle of each bar. The tallest bar is 126 high with its
        // top at -56, which puts its point at -74, slightly above the chart.
        points[size_t(i)] = QPointF(x + barWidth / 2, chart.bottom() - h - 18);
    }
    QPainterPath curve(points[0]);
    for (size_t i = 1; i < points.size(); ++i) {
        const QPointF a = points[i - 1], b = points[i];
        // Both control points sit halfway across, each at the height of its own end, so the curve
        // is level at every point and the pieces join without a kink. From (-74, 3) to (-34, -25)
        // they are (-54, 3) and (-54, -25).
        const qreal mid = (a.x() + b.x()) / 2;
        curve.cubicTo(QPointF(mid, a.y()), QPointF(mid, b.y()), b);
    }
    // drawPath also fills an open path, so the white brush left by the bars has to go first.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(curve);
    p.setPen(Qt::NoPen);
    for (const QPointF &point : points) {
        p.setBrush(onboardingIllustrationWhite(0.3));
        p.drawEllipse(point, 4.5 + 2 * t, 4.5 + 2 * t);
        p.setBrush(Qt::white);
        p.drawEllipse(point, 3, 3);
    }
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(chart.bottomLeft(), chart.bottomRight());
}

// Everything but the shadow's offset and the 2-unit rim of the dot scales with radius, so one
// function serves both sizes in the team scene.
void drawPerson(QPainter &p, const QPointF &centre, qreal radius)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 30));
    p.drawEllipse(centre + QPointF(0, 4), radius, radius);
    p.setBrush(Qt::white);
    p.drawEllipse(centre, radius, radius);
    // Shoulders, clipped to the disc, then the head above them.
    QPainterPath disc;
    disc.addEllipse(centre, radius, radius);
    p.save();
    // The shoulders reach 1.55 radii below the centre and would stick out of the disc. The clip
    // must end before the status dot, which straddles the edge.
    p.setClipPath(disc);
    p.setBrush(kOnboardingIllustrationAmber);
    p.drawEllipse(QPointF(centre.x(), centre.y() + radius * 0.95), radius * 0.72, radius * 0.6);
    p.restore();
    p.setBrush(QColor(0xFD, 0xE6, 0xB8));
    p.drawEllipse(QPointF(centre.x(), centre.y() - radius * 0.18), radius * 0.3, radius * 0.3);
    // 0.7 both ways is about 0.99 radii from the centre, so the dot sits on the rim at the lower
    // right.
    const QPointF dot = centre + QPointF(radius * 0.7, radius * 0.7);
    p.setBrush(Qt::white);
    p.drawEllipse(dot, radius * 0.2 + 2, radius * 0.2 + 2);
    p.setBrush(kGreen);
    p.drawEllipse(dot, radius * 0.2, radius * 0.2);
}

void drawTeam(QPainter &p, qreal t)
{
    const QPointF top(0, -34), left(-62, 40), right(62, 40);
    // The links go first so that the discs cover their ends.
    p.setPen(QPen(onboardingIllustrationWhite(0.35), 2));
    p.drawLine(top, left);
    p.drawLine(top, right);
    p.drawLine(left, right);
    drawPerson(p, top, 38);
    drawPerson(p, left, 28);
    drawPerson(p, right, 28);
    // About 45 from the centre of a disc of radius 38, so the badge, 10 to 12 in radius, overlaps
    // its edge.
    const QPointF badge = top + QPointF(32, -32);
    const qreal r = 10 + 2 * t;
    p.setPen(Qt::NoPen);
    p.setBrush(kOnboardingIllustrationAmber);
    p.drawEllipse(badge, r, r);
    p.setBrush(Qt::white);
    p.drawEllipse(badge, r * 0.4, r * 0.4);
}

} // namespace

void paintOnboardingIllustration(QPainter &painter, const QRectF &area, OnboardingIllustration kind, qreal t)
{
    // Returning before save leaves the painter untouched.
    if (area.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c = area.center();
    const qreal s = std::min(area.width(), area.height());

    painter.setPen(Qt::NoPen);
    painter.setBrush(onboardingIllustrationWhite(0.08 + 0.04 * t));
    // For s = 240 the disc grows from 86.4 to 90.7, while the ring below widens from 103.2 to
    // 115.6 and fades out completely. The frames at t = 0 and t = 1 therefore differ, so a clock
    // that jumps from 1 back to 0 would show a jump too.
    const qreal disc = 0.36 * s * (1 + 0.05 * t);
    painter.drawEllipse(c, disc, disc);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(onboardingIllustrationWhite(0.14 * (1 - t)), 1.5));
    const qreal ring = 0.43 * s * (1 + 0.12 * t);
    painter.drawEllipse(c, ring, ring);

    // The scenes are drawn for about 240 units; a smaller area shrinks them to fit.
    painter.save();
    painter.translate(c);
    // An s of 180 gives 0.75. Above 240 the scene keeps its size, although the disc and ring go on
    // growing.
    const qreal fit = std::min<qreal>(1, s / 240);
    painter.scale(fit, fit);
    painter.setPen(Qt::NoPen);
    switch (kind) {
    case OnboardingIllustration::store: drawStore(painter); break;
    case OnboardingIllustration::products: drawProducts(painter); break;
    case OnboardingIllustration::analytics: drawAnalytics(painter, t); break;
    case OnboardingIllustration::team: drawTeam(painter, t); break;
    }
    painter.restore();

    // One offset for all the dots, so they drift together: sideways by up to 6 and back to 0 at t
    // = 1, vertically from 5 through -5 at t = 2/3 to 0.
    const qreal dx = 6 * std::sin(2 * M_PI * t), dy = 5 * std::cos(1.5 * M_PI * t);
    struct Dot {
        qreal fx, fy, radius, opacity;
    };
    // Positions are fractions of the area, so the dots spread with it; their radii are in the
    // caller's units and do not scale.
    const Dot dots[] = {{0.18, 0.2, 7, 0.2}, {0.84, 0.16, 5, 0.16}, {0.82, 0.8, 9, 0.14}};
    painter.setPen(Qt::NoPen);
    for (const Dot &dot : dots) {
        painter.setBrush(onboardingIllustrationWhite(dot.opacity));
        painter.drawEllipse(QPointF(area.left() + dot.fx * area.width() + dx, area.top() + dot.fy * area.height() + dy),
                            dot.radius, dot.radius);
    }
    painter.restore();
}

} // namespace zv
