/*
 * Paints two 800 by 800 pictures from fixed colours and coordinates, so the same shapes come out
 * on each call. Each function fills a background, then layers shapes from back to front, so the
 * order of the drawing calls decides what stays visible.
 */
#include "stand_in_demo_photos.h"

#include <QPainter>
#include <QPolygonF>

namespace zv::standin {

QImage standInNoodleSoupPhoto()
{
    QImage soup(800, 800, QImage::Format_RGB32);
    soup.fill(QColor(0xF3, 0xE9, 0xD2));
    {
        // The inner block destroys the painter, ending the painting, before the image is returned.
        QPainter p(&soup);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x8D, 0x4E, 0x2A));
        p.drawEllipse(QRectF(120, 160, 560, 520));
        p.setBrush(QColor(0xE0, 0x9A, 0x3E));
        p.drawEllipse(QRectF(160, 190, 480, 420));
        p.setPen(QPen(QColor(0xF8, 0xE3, 0xA0), 14, Qt::SolidLine, Qt::RoundCap));
        // Angles are in sixteenths of a degree: each arc starts at 20 degrees and spans 140.
        // Moving right by 18 while narrowing by 36 keeps all of them centred on x = 400.
        for (int i = 0; i < 7; ++i)
            p.drawArc(QRectF(210 + i * 18, 260 + i * 22, 380 - i * 36, 240), 20 * 16, 140 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x4C, 0xAF, 0x50));
        for (int i = 0; i < 5; ++i)
            p.drawEllipse(QRectF(250 + i * 60, 300 + (i % 2) * 50, 46, 30));
    }
    return soup;
}

QImage standInIcedCoffeePhoto()
{
    QImage coffee(800, 800, QImage::Format_RGB32);
    coffee.fill(QColor(0xE8, 0xF1, 0xF5));
    {
        QPainter p(&coffee);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x90, 0xA4, 0xAE), 6));
        p.setBrush(QColor(0x6D, 0x4C, 0x41));
        p.drawPolygon(QPolygonF({QPointF(250, 180), QPointF(550, 180), QPointF(510, 700), QPointF(290, 700)}));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF, 0xF8, 0xE1));
        p.drawRect(QRectF(262, 180, 276, 90));
        // An alpha of 170 lets the brown show through the two blocks.
        p.setBrush(QColor(0xFF, 0xFF, 0xFF, 170));
        p.drawRoundedRect(QRectF(300, 320, 90, 80), 12, 12);
        p.drawRoundedRect(QRectF(400, 420, 90, 80), 12, 12);
        p.setBrush(QColor(0x43, 0xA0, 0x47));
        p.drawRect(QRectF(440, 60, 18, 300));
    }
    return coffee;
}

} // namespace zv::standin
