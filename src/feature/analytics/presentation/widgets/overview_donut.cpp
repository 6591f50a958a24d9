#include "feature/analytics/presentation/widgets/overview_donut.h"
#include "shared/widgets/font_size.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace zv {

namespace {

constexpr double kDonutHoleRatio = 0.58;
constexpr double kDonutEnlarge = 6;

} // namespace

OverviewDonut::OverviewDonut(int diameter, QWidget *parent)
    : QWidget(parent), m_diameter(diameter), m_animation(new QVariantAnimation(this))
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation->setDuration(animationMs);
    m_animation->setEasingCurve(QEasingCurve::Linear);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toDouble();
        update();
    });
}

QSize OverviewDonut::sizeHint() const
{
    return QSize(m_diameter + 2 * int(kDonutEnlarge), m_diameter + 2 * int(kDonutEnlarge));
}

QList<double> OverviewDonut::fractions(const QList<Section> &sections) const
{
    double total = 0;
    for (const Section &s : sections)
        total += std::max(0.0, s.value);
    QList<double> out;
    for (const Section &s : sections)
        out.append(total > 0 ? std::max(0.0, s.value) / total : 0.0);
    return out;
}

void OverviewDonut::setSections(const QList<Section> &sections)
{
    if (sections == m_sections)
        return;
    // Sections that come or go grow from and shrink to nothing.
    QList<double> from = m_from;
    for (int i = 0; i < from.size(); ++i)
        from[i] = from[i] + (i < m_to.size() ? (m_to[i] - from[i]) * m_progress : 0);
    m_sections = sections;
    m_to = fractions(sections);
    from.resize(m_to.size(), 0.0);
    m_from = from;
    if (m_animated && isVisible()) {
        m_progress = 0;
        m_animation->stop();
        m_animation->start();
    } else {
        m_from = m_to;
        m_progress = 1;
    }
    update();
}

void OverviewDonut::setCenterLines(const QList<CenterLine> &lines)
{
    m_center = lines;
    update();
}

void OverviewDonut::setStartAngle(double degrees)
{
    m_startAngle = degrees;
    update();
}

void OverviewDonut::setGaps(bool gaps)
{
    m_gaps = gaps;
    update();
}

void OverviewDonut::setPlaceholder(const QPixmap &icon, const QString &text)
{
    m_placeholderIcon = icon;
    m_placeholderText = text;
    update();
}

void OverviewDonut::setTouchedIndex(int index)
{
    if (m_touched == index)
        return;
    m_touched = index;
    update();
}

int OverviewDonut::sectionAt(const QPointF &pos) const
{
    const QPointF centre = QRectF(rect()).center();
    const QPointF d = pos - centre;
    const double distance = std::hypot(d.x(), d.y());
    const double outer = m_diameter / 2.0 + kDonutEnlarge;
    if (distance > outer || distance < m_diameter / 2.0 * kDonutHoleRatio)
        return -1;
    // Clockwise degrees from three o'clock, as the start angle counts.
    double angle = std::atan2(d.y(), d.x()) * 180 / std::numbers::pi;
    angle = std::fmod(angle - m_startAngle + 720, 360);
    double at = 0;
    for (int i = 0; i < m_to.size(); ++i) {
        at += m_to[i] * 360;
        if (angle < at)
            return i;
    }
    return -1;
}

void OverviewDonut::report(int index)
{
    setTouchedIndex(index);
    Q_EMIT touched(index);
}

void OverviewDonut::mouseMoveEvent(QMouseEvent *event)
{
    if (m_touchEnabled)
        report(sectionAt(event->position()));
    QWidget::mouseMoveEvent(event);
}

void OverviewDonut::mousePressEvent(QMouseEvent *event)
{
    if (m_touchEnabled)
        report(sectionAt(event->position()));
    QWidget::mousePressEvent(event);
}

void OverviewDonut::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_touchEnabled)
        report(-1);
    QWidget::mouseReleaseEvent(event);
}

void OverviewDonut::leaveEvent(QEvent *event)
{
    if (m_touchEnabled)
        report(-1);
    QWidget::leaveEvent(event);
}

void OverviewDonut::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const double radius = m_diameter / 2.0;
    const double hole = radius * kDonutHoleRatio;

    double at = m_startAngle;
    for (int i = 0; i < m_sections.size(); ++i) {
        const double fraction = m_from.value(i) + (m_to.value(i) - m_from.value(i)) * m_progress;
        const double sweep = fraction * 360;
        const double outer = radius + (i == m_touched ? kDonutEnlarge : 0);
        QPainterPath path;
        const QRectF outerRect(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer);
        const QRectF innerRect(centre.x() - hole, centre.y() - hole, 2 * hole, 2 * hole);
        // Qt counts angles anticlockwise; the donut goes clockwise.
        if (sweep >= 359.999) {
            path.addEllipse(outerRect);
            path.addEllipse(innerRect);
        } else {
            path.arcMoveTo(outerRect, -at);
            path.arcTo(outerRect, -at, -sweep);
            path.arcTo(innerRect, -(at + sweep), sweep);
            path.closeSubpath();
        }
        painter.setBrush(m_sections[i].color);
        if (m_gaps && m_sections.size() > 1)
            painter.setPen(QPen(Qt::white, 2));
        else
            painter.setPen(Qt::NoPen);
        painter.drawPath(path);
        if (!m_sections[i].title.isEmpty() && sweep > 0) {
            const double mid = (at + sweep / 2) * std::numbers::pi / 180;
            const double r = (outer + hole) / 2;
            const QPointF p(centre.x() + r * std::cos(mid), centre.y() + r * std::sin(mid));
            QFont font = this->font();
            font = scaledFont(font, 0.8, 7);
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(QRectF(p.x() - 24, p.y() - 10, 48, 20), Qt::AlignCenter, m_sections[i].title);
        }
        at += sweep;
    }

    if (m_sections.isEmpty() && !m_placeholderText.isEmpty()) {
        const QPointF iconAt(centre.x() - m_placeholderIcon.width() / (2 * m_placeholderIcon.devicePixelRatio()),
                             centre.y() - radius + 6);
        painter.drawPixmap(iconAt, m_placeholderIcon);
        QFont font = this->font();
        font = scaledFont(font, 0.85, 7);
        painter.setFont(font);
        painter.setPen(QColor(0x75, 0x75, 0x75));
        painter.drawText(QRectF(centre.x() - radius, centre.y() + hole * 0.7, 2 * radius, radius - hole * 0.7),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_placeholderText);
    }

    if (!m_center.isEmpty()) {
        double height = 0;
        for (const CenterLine &line : m_center)
            height += QFontMetricsF(line.font).height();
        double y = centre.y() - height / 2;
        for (const CenterLine &line : m_center) {
            const double h = QFontMetricsF(line.font).height();
            painter.setFont(line.font);
            painter.setPen(line.color);
            const QString shown = QFontMetricsF(line.font).elidedText(line.text, Qt::ElideRight, 2 * hole - 8);
            painter.drawText(QRectF(centre.x() - hole, y, 2 * hole, h), Qt::AlignCenter, shown);
            y += h;
        }
    }
}

} // namespace zv
