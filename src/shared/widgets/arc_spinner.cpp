/*
 * Draws an arc whose angle comes from an endless animation that runs only between the widget's
 * show and hide events. Each new value asks for a repaint, and painting reads the animation's
 * current value.
 */
#include "shared/widgets/arc_spinner.h"

#include "core/theme/app_theme.h"

#include <QPainter>
#include <QPen>

namespace zv {

ArcSpinner::ArcSpinner(int diameter, int penWidth, int spanDegrees, int periodMs, QWidget *parent)
    : QWidget(parent), m_diameter(diameter), m_penWidth(penWidth), m_span(spanDegrees)
{
    m_spin.setStartValue(0.0);
    m_spin.setEndValue(360.0);
    m_spin.setDuration(periodMs);
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void ArcSpinner::showEvent(QShowEvent *)
{
    m_spin.start();
}

void ArcSpinner::hideEvent(QHideEvent *)
{
    m_spin.stop();
}

void ArcSpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_background.isValid())
        p.fillRect(rect(), m_background);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_color.isValid() ? m_color : AppTheme::current().scheme().primary;
    p.setPen(QPen(color, m_penWidth, Qt::SolidLine, Qt::RoundCap));
    const QPoint c = rect().center();
    const int r = m_diameter / 2;
    // QPainter counts angles in sixteenths of a degree, anticlockwise, so the minus sign turns the
    // arc clockwise: at 90 degrees it starts at -1440.
    p.drawArc(QRect(c.x() - r + 1, c.y() - r + 1, m_diameter, m_diameter),
              -int(m_spin.currentValue().toReal() * 16), m_span * 16);
}

} // namespace zv
