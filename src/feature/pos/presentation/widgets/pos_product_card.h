#pragma once

#include "feature/pos/domain/entities/pos_entities.h"

#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;
class QTimer;

namespace zv {

class AppNetworkImage;

// Whether the grid sells a product: its own stock when it has no variants, else any variant
// with stock (the has-variants flag plays no part); never at a price that could not be read.
bool posProductCanBeSold(const PosProductEntity &product);
// Whether no price of the product could be read (its own, or every variant's).
bool posPriceUnreadable(const PosProductEntity &product);
// Dollars as the cart writes them ("$1,234.50") in every interface language.
QString formatPosUsd(double amount);
// The card's price: the variants' lowest to highest price, one price when they agree.
QString posPriceDisplay(const PosProductEntity &product);

// Where the parts of a card go at one width, for painting and for the card's height. A price
// and stock pill that do not fit side by side take a row each; texts that do not fit at their
// size are set smaller, so nothing lies under anything else.
struct PosProductCardLayout {
    QRect image;
    QRect badge; // empty when no badge
    int nameTop = 0;
    int nameLines = 1;
    QRect price;
    int pricePixelSize = 14;
    QRect stock; // the stock pill; empty when not shown
    QRect variantHint;
    QRect button; // empty when out of stock
    QString buttonLabel;
    int buttonPixelSize = 12;
    QRect buttonLabelRect; // the label's own rectangle inside the button
    QRect cartBadge;       // the count in the outlined button; empty at count 0
    int height = 0;
};

// One product of the selling grid, drawn in one piece so that a long list stays cheap to
// lay out and scroll: picture, name, price with stock, variant hint and the add button.
// A tap sells (when it can be sold); a long press, or the context click, asks for stock-in.
class PosProductCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr int longPressMs = 500;

    explicit PosProductCard(QWidget *parent = nullptr);
    ~PosProductCard() override;

    // `onTap` is absent for a product that cannot be sold.
    void setProduct(const PosProductEntity &product, qint64 cartCount, std::function<void()> onTap);

    // The height the card takes at `width`; depends only on the product and the width.
    static int heightFor(const PosProductEntity &product, int width, const QFont &base);
    static QFont nameFont(const QFont &base);
    static PosProductCardLayout layoutFor(const PosProductEntity &product, qint64 cartCount, int width,
                                          const QFont &base);
    // The card's own layout at its current size.
    PosProductCardLayout currentLayout() const;

    const PosProductEntity &product() const { return m_product; }
    bool isOutOfStock() const { return m_outOfStock; }
    bool isInCart() const { return !m_outOfStock && m_cartCount > 0; }
    qint64 cartCount() const { return m_outOfStock ? 0 : m_cartCount; }
    QString priceText() const { return m_price; }
    // Empty when the part is not shown.
    QString badgeText() const;
    QString stockText() const;
    QString variantHintText() const;
    QString buttonText() const;
    // Whether the card holds its drawn copy (it lets it go after resting a while).
    bool hasDrawnCopy() const { return !m_cache.isNull(); }

Q_SIGNALS:
    void longPressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void placeImage();
    void paintCard(QPainter &p);

    PosProductEntity m_product;
    qint64 m_cartCount = 0;
    bool m_outOfStock = false;
    QString m_price;
    std::function<void()> m_onTap;
    AppNetworkImage *m_image = nullptr;
    QString m_imageUrl;
    QTimer *m_pressTimer;
    bool m_longPressFired = false;
    // The card drawn once per product and size; scrolling only copies it. A card left alone
    // for a while lets the copy go (it is drawn again on its next paint).
    QPixmap m_cache;
    QTimer *m_cacheRelease;
};

} // namespace zv
