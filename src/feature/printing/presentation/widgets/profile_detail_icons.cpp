/*
 * Paints the page's small icons as vector strokes on a transparent pixmap. Every coordinate is a
 * fraction of the icon's side, so one drawing serves any size, and the device pixel ratio adds
 * resolution without changing the layout size.
 */
#include "feature/printing/presentation/widgets/profile_detail_icons.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>

namespace zv {

QPixmap profileDetailIcon(ProfileDetailIcon icon, const QColor &color, int size, qreal devicePixelRatio)
{
    // The buffer is in device pixels while the painter works in logical ones: size 18 at ratio 2
    // allocates 36 by 36 pixels, still drawn as 18 units.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // The stroke grows with the icon: 1.5 units at size 18.
    p.setPen(QPen(color, s / 12.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (icon) {
    case ProfileDetailIcon::tune:
        // Three sliders with their knobs at different places.
        for (int i = 0; i < 3; ++i) {
            // The lines sit at 0.25, 0.5 and 0.75 of the height, with knobs at 0.35, 0.65 and 0.5
            // of the width.
            const qreal y = s * (0.25 + 0.25 * i);
            p.drawLine(QPointF(s * 0.15, y), QPointF(s * 0.85, y));
            const qreal x = s * (i == 1 ? 0.65 : i == 0 ? 0.35 : 0.5);
            p.setBrush(color);
            p.drawEllipse(QPointF(x, y), s * 0.08, s * 0.08);
            p.setBrush(Qt::NoBrush);
        }
        break;
    case ProfileDetailIcon::cable: {
        // A plug with two pins and its cord.
        p.drawRoundedRect(QRectF(s * 0.3, s * 0.3, s * 0.4, s * 0.3), s * 0.05, s * 0.05);
        p.drawLine(QPointF(s * 0.4, s * 0.3), QPointF(s * 0.4, s * 0.12));
        p.drawLine(QPointF(s * 0.6, s * 0.3), QPointF(s * 0.6, s * 0.12));
        QPainterPath cord;
        // Starts at the middle of the plug's lower edge, 0.3 + 0.3 = 0.6.
        cord.moveTo(s * 0.5, s * 0.6);
        cord.cubicTo(s * 0.5, s * 0.85, s * 0.8, s * 0.7, s * 0.8, s * 0.92);
        p.drawPath(cord);
        break;
    }
    case ProfileDetailIcon::save: {
        // A floppy disk.
        QPainterPath disk;
        disk.moveTo(s * 0.15, s * 0.15);
        disk.lineTo(s * 0.7, s * 0.15);
        disk.lineTo(s * 0.85, s * 0.3);
        disk.lineTo(s * 0.85, s * 0.85);
        disk.lineTo(s * 0.15, s * 0.85);
        disk.closeSubpath();
        p.drawPath(disk);
        p.drawRect(QRectF(s * 0.3, s * 0.15, s * 0.35, s * 0.2));
        // Ends at 0.55 + 0.3 = 0.85, on the disk's bottom edge.
        p.drawRect(QRectF(s * 0.28, s * 0.55, s * 0.44, s * 0.3));
        break;
    }
    case ProfileDetailIcon::edit: {
        // A pencil at an angle.
        QPainterPath pencil;
        pencil.moveTo(s * 0.2, s * 0.8);
        pencil.lineTo(s * 0.25, s * 0.62);
        pencil.lineTo(s * 0.68, s * 0.19);
        pencil.lineTo(s * 0.81, s * 0.32);
        pencil.lineTo(s * 0.38, s * 0.75);
        pencil.closeSubpath();
        p.drawPath(pencil);
        // Both ends lie on the pencil's long edges, so the stroke crosses the whole body.
        p.drawLine(QPointF(s * 0.6, s * 0.27), QPointF(s * 0.73, s * 0.4));
        break;
    }
    }
    return pixmap;
}

} // namespace zv
