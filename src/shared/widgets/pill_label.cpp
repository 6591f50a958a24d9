/*
 * Paints a rounded, tinted background and lets QLabel draw the text over it. The setters store
 * colours and radius and ask for a repaint.
 */
#include "shared/widgets/pill_label.h"

#include <QPainter>
#include <QPaintEvent>
#include <QPalette>

#include <algorithm>

namespace zv {

PillLabel::PillLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setPadding(8, 2);
}

void PillLabel::setColours(const QColor &colour, qreal background, std::optional<qreal> border)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
    m_fill = colour;
    m_fill.setAlphaF(float(background));
    // Dropped first, so a call without a border removes an earlier one.
    m_border.reset();
    if (border) {
        QColor edge = colour;
        edge.setAlphaF(float(*border));
        m_border = edge;
    }
    update();
}

void PillLabel::setRadius(int radius)
{
    m_radius = radius;
    update();
}

void PillLabel::setPadding(int horizontal, int vertical)
{
    setContentsMargins(horizontal, vertical, horizontal, vertical);
}

void PillLabel::paintEvent(QPaintEvent *event)
{
    {
        // The inner scope ends this painter before QLabel opens its own on the same widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A 1 px pen is centred on its path, so half a pixel of inset keeps the border inside the
        // widget. At height 20 the box is 19 high and caps the radius at 9.5.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal radius = std::min<qreal>(m_radius, box.height() / 2);
        painter.setPen(m_border ? QPen(*m_border, 1) : QPen(Qt::NoPen));
        painter.setBrush(m_fill);
        painter.drawRoundedRect(box, radius, radius);
    }
    QLabel::paintEvent(event);
}

} // namespace zv
