/*
 * Paints a small rounded flag for a language code into a pixmap sized for the screen's pixel
 * ratio. "km" has its own drawing and every other code, an empty one included, gets the crossed
 * one; shapes scale with the height, while corners and outline are fixed.
 */
#include "shared/widgets/flag_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace zv {

QPixmap languageFlag(const QString &language, int height, qreal devicePixelRatio)
{
    // Whole-number division: a height of 16 gives 24, and 17 gives 25.
    const int width = height * 3 / 2;
    QPixmap pm(QSize(width, height) * devicePixelRatio);
    // With the ratio set, everything below is drawn in logical units.
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, width, height), 2.5, 2.5);
    p.setClipPath(clip);
    const qreal w = width, h = height;
    if (language == u"km") {
        p.fillRect(QRectF(0, 0, w, h), QColor(0x03, 0x2E, 0xA1));
        p.fillRect(QRectF(0, h / 4, w, h / 2), QColor(0xE0, 0x00, 0x25));
        // The temple: three towers over a base, in white.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // At a height of 16 the unit is 1 and the base line lies at 10.56; the middle tower
        // reaches up to 4.56, the outer ones to 6.06.
        const qreal base = h * 0.66, unit = h / 16;
        p.drawRect(QRectF(w / 2 - 5 * unit, base - unit, 10 * unit, unit));
        for (int i = -1; i <= 1; ++i) {
            const qreal cx = w / 2 + i * 3 * unit;
            const qreal top = i == 0 ? base - 6 * unit : base - 4.5 * unit;
            QPolygonF tower{QPointF(cx - unit, base - unit), QPointF(cx - unit * 0.6, top + unit),
                            QPointF(cx, top), QPointF(cx + unit * 0.6, top + unit), QPointF(cx + unit, base - unit)};
            p.drawPolygon(tower);
        }
    } else {
        const QColor blue(0x01, 0x21, 0x69), red(0xC8, 0x10, 0x2E);
        p.fillRect(QRectF(0, 0, w, h), blue);
        // Painted from back to front, each red stripe over a wider white one. At a height of 20
        // the upright cross is 6.8 wide in white and 4 in red, leaving a 1.4 rim on each side.
        p.setPen(QPen(Qt::white, h * 0.2));
        p.drawLine(QPointF(0, 0), QPointF(w, h));
        p.drawLine(QPointF(w, 0), QPointF(0, h));
        p.setPen(QPen(red, h * 0.07));
        p.drawLine(QPointF(0, 0), QPointF(w, h));
        p.drawLine(QPointF(w, 0), QPointF(0, h));
        p.setPen(Qt::NoPen);
        p.fillRect(QRectF(w / 2 - h * 0.17, 0, h * 0.34, h), Qt::white);
        p.fillRect(QRectF(0, h / 2 - h * 0.17, w, h * 0.34), Qt::white);
        p.fillRect(QRectF(w / 2 - h * 0.1, 0, h * 0.2, h), red);
        p.fillRect(QRectF(0, h / 2 - h * 0.1, w, h * 0.2), red);
    }
    // The outline is drawn unclipped; its inset of 0.4, half the pen's width, keeps it inside the
    // pixmap.
    p.setClipping(false);
    p.setPen(QPen(QColor(0, 0, 0, 40), 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.4, 0.4, w - 0.8, h - 0.8), 2.5, 2.5);
    return pm;
}

} // namespace zv
