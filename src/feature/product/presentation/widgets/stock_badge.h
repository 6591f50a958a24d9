#pragma once

#include "feature/product/presentation/widgets/product_card_format.h"

#include <QtGlobal>

class QFont;
class QPainter;
class QRect;

namespace zv {

// A list row's stock line: available, all reserved or out of stock in its colour, then the
// reserve in blue, drawn in the row's font.
class StockBadge {
public:
    StockBadge() = default;
    StockBadge(qint64 stock, qint64 reserved);
    const StockBadgeLook &look() const { return m_look; }
    // The main run's colour: the look's, else the theme's muted text colour.
    QColor mainColour() const;
    // The whole line as one text, as its tip shows it.
    QString text() const;
    int width(const QFont &font) const;
    // Left-aligned and vertically centred in `rect`; the separator in `textColour`.
    void paint(QPainter &p, const QRect &rect, const QFont &font, const QColor &textColour) const;

private:
    StockBadgeLook m_look;
};

} // namespace zv
