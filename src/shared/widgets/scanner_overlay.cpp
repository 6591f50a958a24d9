/*
 * Darkens everything but a centred window and, if asked, adds a frame and a moving line. The
 * animation feeds the line's position, and each real change asks for a repaint. The constructor
 * only sets the animation up; it runs once started through its accessor.
 */
#include "shared/widgets/scanner_overlay.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace zv {

ScannerOverlay::ScannerOverlay(bool showFrame, QWidget *parent)
    : QWidget(parent), m_showFrame(showFrame), m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("scannerOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // 0 to 1 in 2 s and back in 2 s, without end.
    m_animation->setDuration(4000);
    m_animation->setStartValue(0.0);
    m_animation->setKeyValueAt(0.5, 1.0);
    m_animation->setEndValue(0.0);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setScanLine(v.toReal()); });
}

// Both sides come from the width: a 400 by 800 overlay gives a 320 by 200 window at (40, 300).
QRectF ScannerOverlay::scanWindow(const QSizeF &overlay)
{
    const qreal w = overlay.width() * 0.8;
    const qreal h = overlay.width() * 0.5;
    return {(overlay.width() - w) / 2, (overlay.height() - h) / 2, w, h};
}

void ScannerOverlay::setScanLine(qreal t)
{
    // qFuzzyCompare is unreliable near zero, hence the shift by 1.
    if (qFuzzyCompare(t + 1, m_line + 1))
        return;
    m_line = t;
    update();
}

void ScannerOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF window = scanWindow(size());
    QPainterPath scrim;
    scrim.addRect(rect());
    QPainterPath hole;
    hole.addRoundedRect(window, 12, 12);
    p.fillPath(scrim.subtracted(hole), QColor(0, 0, 0, 128));
    if (!m_showFrame)
        return;
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(window, 12, 12);
    // 0 is the window's top edge, 1 its bottom.
    const qreal y = window.top() + window.height() * m_line;
    p.setPen(QPen(QColor(0x18, 0xFF, 0xFF), 2));
    p.drawLine(QPointF(window.left(), y), QPointF(window.right(), y));
}

} // namespace zv
