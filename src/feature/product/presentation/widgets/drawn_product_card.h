#pragma once

#include <QFrame>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>

class QColor;
class QFont;
class QPainter;
class QRect;

namespace zv {

// A product card whose frame and texts are drawn in one piece and kept as a picture, so
// scrolling only copies it; pictures and buttons on it stay widgets of their own. The copy is
// let go while the card is hidden and drawn again after a resize or a palette or font change.
// The whole card is the tap target.
class DrawnProductCard : public QFrame {
    Q_OBJECT
public:
    // Whether the card holds its drawn copy.
    bool hasDrawnCopy() const { return !m_cache.isNull(); }

Q_SIGNALS:
    void tapped();
    void labelRequested();

protected:
    explicit DrawnProductCard(QWidget *parent);
    virtual void paintCard(QPainter &p) const = 0;
    // The tip shown at a point of the card; empty for none.
    virtual QString toolTipAt(const QPoint &pos) const = 0;
    // Draws the copy again on the next paint.
    void redraw();

    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPixmap m_cache;
};

// A card's picture: a network image, or the empty picture when there is no address. Bound again
// to the same address it keeps its widget: a new one would load and fade in again.
class ProductCardPicture {
public:
    struct Look {
        std::optional<qreal> side; // the network image's fixed side; none: it takes its host's size
        qreal emptySide = 80;
        qreal emptyGlyph = 24;
    };
    explicit ProductCardPicture(Look look) : m_look(look) {}
    // True when a new widget was made for a new address.
    bool bind(const QString &url, QWidget *host);
    QWidget *widget() const { return m_widget; }

private:
    Look m_look;
    QWidget *m_widget = nullptr;
    QString m_url;
};

// The small pills of the cards: 11 px semi-bold, 1 px above and below, 8 px each side.
QFont productCardPillFont(QFont font);
// A pill's size for a text in the pill font, with the indent of half an "x" a framed label
// keeps on each side.
QSize productCardPillSize(const QString &text, const QFont &pillFont);
void paintProductCardPill(QPainter &p, const QRect &rect, const QString &text, const QColor &background,
                          const QColor &foreground, const QFont &pillFont);
// A card's rounded frame on its surface; the border runs along the inside of `rect`.
void paintProductCardFrame(QPainter &p, const QRect &rect, int border, const QColor &borderColour,
                           const QColor &surface);

} // namespace zv
