/*
 * Paints small line icons in a given colour at any size, and picks the icon for a payment method.
 * Each call draws a new pixmap with a transparent ground; nothing is cached. All shapes use
 * coordinates on one square grid that the painter scales, so they keep their proportions at every
 * size.
 */
#include "shared/widgets/sale_icons.h"

#include "core/enums/pos_payment_method.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>

namespace zv {

QPixmap saleIcon(SaleIcon icon, const QColor &color, int size, qreal devicePixelRatio)
{
    // Sized in device pixels: size 24 at ratio 2 gives 48 by 48 pixels. With the ratio set before
    // the painter opens, drawing still uses 24 logical units.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap has undefined content, so it is cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 24-unit grid.
    p.scale(size / 24.0, size / 24.0);
    // The width is in grid units and scales with the shapes: 1.8 at size 24, 3.6 at size 48.
    QPen pen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case SaleIcon::cash:
        p.drawRoundedRect(QRectF(2.5, 6, 19, 12), 2, 2);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        // With the round cap, a point shows as a dot as wide as the pen.
        p.drawPoint(QPointF(6, 12));
        p.drawPoint(QPointF(18, 12));
        break;
    case SaleIcon::card:
        p.drawRoundedRect(QRectF(2.5, 5, 19, 14), 2, 2);
        p.drawLine(QPointF(2.5, 9.5), QPointF(21.5, 9.5));
        p.drawLine(QPointF(6, 15), QPointF(10, 15));
        break;
    case SaleIcon::qr:
        for (const QPointF &corner : {QPointF(3, 3), QPointF(14, 3), QPointF(3, 14)}) {
            p.drawRect(QRectF(corner, QSizeF(7, 7)));
            // The 2-unit block sits 2.5 in from each side of its 7-unit square: 2.5 + 2 + 2.5 = 7.
            p.fillRect(QRectF(corner + QPointF(2.5, 2.5), QSizeF(2, 2)), color);
        }
        p.fillRect(QRectF(14, 14, 3, 3), color);
        p.fillRect(QRectF(18, 18, 3, 3), color);
        p.fillRect(QRectF(18, 14, 3, 2), color);
        break;
    case SaleIcon::split: {
        QPainterPath path;
        path.moveTo(4, 20);
        path.lineTo(12, 12);
        path.lineTo(12, 3);
        // Back to the junction, so the second branch starts there without a line from the top.
        path.moveTo(12, 12);
        path.lineTo(20, 20);
        p.drawPath(path);
        p.drawLine(QPointF(9, 6), QPointF(12, 3));
        p.drawLine(QPointF(15, 6), QPointF(12, 3));
        break;
    }
    case SaleIcon::print:
        p.drawRect(QRectF(7, 3, 10, 5));
        p.drawRoundedRect(QRectF(3, 8, 18, 9), 2, 2);
        p.drawRect(QRectF(7, 14, 10, 7));
        break;
    case SaleIcon::refund: {
        QPainterPath path;
        path.moveTo(5, 9);
        path.lineTo(15, 9);
        // The control points at x 22 only pull the curve; it reaches 20.25 at its middle and stays
        // on the grid.
        path.cubicTo(22, 9, 22, 20, 15, 20);
        path.lineTo(9, 20);
        p.drawPath(path);
        p.drawLine(QPointF(5, 9), QPointF(9, 5));
        p.drawLine(QPointF(5, 9), QPointF(9, 13));
        break;
    }
    case SaleIcon::receipt: {
        QPainterPath path;
        path.moveTo(5, 3);
        path.lineTo(19, 3);
        path.lineTo(19, 21);
        path.lineTo(16.5, 19.5);
        path.lineTo(14, 21);
        path.lineTo(12, 19.5);
        path.lineTo(10, 21);
        path.lineTo(7.5, 19.5);
        path.lineTo(5, 21);
        path.closeSubpath();
        p.drawPath(path);
        p.drawLine(QPointF(8.5, 8), QPointF(15.5, 8));
        p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
        break;
    }
    }
    return pixmap;
}

SaleIcon paymentIcon(PosPaymentMethod method)
{
    switch (method) {
    case PosPaymentMethod::cash: return SaleIcon::cash;
    case PosPaymentMethod::card: return SaleIcon::card;
    case PosPaymentMethod::qr: return SaleIcon::qr;
    case PosPaymentMethod::split: return SaleIcon::split;
    }
    // Reached only by a value outside the listed methods.
    return SaleIcon::cash;
}

} // namespace zv
