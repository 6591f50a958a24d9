/*
 * Shows one product as a grid tile, partly painted and partly made of child widgets. setProduct
 * turns the product into stored texts and flags, fills the overlay labels, places the widgets and
 * asks for a redraw. paintCard then draws those texts at the places layoutFor works out from the
 * current width and font. heightFor gives the tile's height without a tile and counts the same
 * parts in the same order, so a row added to one has to be added to the other. The picture, coin,
 * discount and label button share one holder, and placeOverlays positions them after a new product
 * or a resize.
 */
#include "feature/product/presentation/widgets/product_grid_card.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/color_shift.h"
#include "feature/product/presentation/widgets/product_card_format.h"
#include "feature/product/presentation/widgets/product_list_card.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>

namespace zv {

namespace {

// Space at each side of the texts, inside the frame; heightFor also counts it once below the last
// line.
constexpr int kGridCardPadding = 8;
// Heights heightFor reserves for the price and bottom lines (22 each) and the code pill (24). They
// are room, not positions: layoutFor places the lines by the font's own metrics.
constexpr int kGridCardLine = 22;
constexpr int kGridCardCodeLine = 24;
constexpr int kGridCardRadius = 12;
constexpr int kGridCardBorder = 1;
// Passed to the picture as its empty size and used again by placeOverlays to centre it, so both
// must stay the same number.
constexpr int kGridCardEmptySide = 80;

// The round label button over the picture, drawn from a copy made once per size.
class GridLabelButton final : public QToolButton {
public:
    explicit GridLabelButton(QWidget *parent) : QToolButton(parent) {}

protected:
    // The base painting is not called, so no hover or pressed look appears, just the circle and
    // the icon.
    void paintEvent(QPaintEvent *) override
    {
        // The pixmap's size is in device pixels and the button's in logical ones: 28 px at a ratio
        // of 1.5 needs a 42 px pixmap. Moving to a screen with another ratio therefore makes the
        // sizes differ and the copy is drawn anew.
        const qreal ratio = devicePixelRatioF();
        if (m_drawn.isNull() || m_drawn.size() != size() * ratio) {
            const ColorScheme &scheme = AppTheme::current().scheme();
            m_drawn = QPixmap(size() * ratio);
            // Set before the painter opens, so the circle and icon below are given in logical
            // pixels and still fill the whole pixmap.
            m_drawn.setDevicePixelRatio(ratio);
            // A new pixmap's content is undefined; clearing it keeps the corners outside the
            // circle see-through over the picture.
            m_drawn.fill(Qt::transparent);
            QPainter p(&m_drawn);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(scheme.surface);
            p.drawEllipse(QRectF(rect()));
            const QSize glyph = iconSize();
            icon().paint(&p, QRect(QPoint((width() - glyph.width()) / 2, (height() - glyph.height()) / 2), glyph));
        }
        QPainter p(this);
        p.drawPixmap(0, 0, m_drawn);
    }

private:
    QPixmap m_drawn;
};

QLabel *gridCardLabel(const QString &name, QWidget *parent)
{
    auto *label = plainLabel(parent);
    label->setObjectName(name);
    return label;
}

} // namespace

// The picture gets no fixed side because it follows the tile's width; placeOverlays sets its
// geometry. The holder is the parent of the overlays, so their positions count from its corner,
// not the tile's.
ProductGridCard::ProductGridCard(QWidget *parent)
    : DrawnProductCard(parent), m_picture({.side = std::nullopt, .emptySide = kGridCardEmptySide, .emptyGlyph = 28})
{
    setObjectName(QStringLiteral("productGridCard"));
    const ColorScheme &scheme = AppTheme::current().scheme();

    // A plain holder: the grey square under the picture is drawn with the tile.
    m_imageHost = new QWidget(this);
    m_imageHost->setObjectName(QStringLiteral("productGridImage"));
    m_coin = gridCardLabel(QStringLiteral("productCardCoin"), m_imageHost);
    m_coin->setStyleSheet(productCardPillStyle(scheme.tertiaryContainer, scheme.onTertiaryContainer));
    m_discount = gridCardLabel(QStringLiteral("productCardDiscount"), m_imageHost);
    m_discount->setStyleSheet(productCardPillStyle(scheme.errorContainer, scheme.onErrorContainer));
    m_label = new GridLabelButton(m_imageHost);
    m_label->setObjectName(QStringLiteral("productCardLabel"));
    m_label->setIcon(SvgIcon::icon(QStringLiteral("label"), scheme.primary, 18));
    m_label->setToolTip(t("product.list.print_label_tooltip"));
    m_label->setFixedSize(28, 28);
    connect(m_label, &QToolButton::clicked, this, &ProductGridCard::labelRequested);
}

// Works downwards with y as the top of the next part. At width 200 the texts start at x 9, are 182
// wide, and the name begins at y 207, 6 px below the picture holder.
ProductGridCardLayout ProductGridCard::layoutFor(const Product &product, int width, const QFont &font)
{
    const QFontMetrics metrics(font);
    const bool hasCode = product.hsCode && !product.hsCode->isEmpty();
    ProductGridCardLayout l;
    l.side = width;
    // Inside the 1 px frame: the picture square from the top, then the texts one under the other.
    const int left = kGridCardBorder + kGridCardPadding;
    const int textWidth = std::max(1, width - 2 * left);
    const int line = metrics.height();
    int y = kGridCardBorder + width + 2 + 4;
    l.name = QRect(left, y, textWidth, metrics.lineSpacing() * 2 + 2);
    y += l.name.height() + 2;
    l.price = QRect(left, y, textWidth, line);
    y += line + 2;
    // Without a code the rectangle stays empty and y does not move, so the bottom line closes up;
    // paintCard tests that emptiness.
    if (hasCode) {
        // Only the pill's height is needed here, so it is measured with an empty text; paintCard
        // fits the width to the real one.
        l.code = QRect(left, y, textWidth, productCardPillSize(QString(), productCardPillFont(font)).height());
        y += l.code.height() + 2;
    }
    l.bottom = QRect(left, y, textWidth, line);
    // Taken from heightFor rather than from y, so the layout reports the same height the grid
    // reserves.
    l.height = heightFor(product, width);
    return l;
}

int ProductGridCard::heightFor(const Product &product, int width)
{
    // Room for the texts at the theme's body size and taller lines: the masonry places tiles by it.
    const QFontMetrics metrics(AppTheme::current().font(TextRole::bodyMedium));
    // Must be the same test as in layoutFor and setProduct, or the room, the place and the text of
    // the code would disagree.
    const bool hasCode = product.hsCode && !product.hsCode->isEmpty();
    // With width 200 and a line spacing of 20 this gives 200 + 4 + 40 + 4 + 22 + 22 + 8 + 6 = 306,
    // or 330 with a code.
    return width + 4 + metrics.lineSpacing() * 2 + 4 + kGridCardLine + (hasCode ? kGridCardCodeLine : 0)
           + kGridCardLine + kGridCardPadding + 6;
}

void ProductGridCard::setProduct(const Product &product)
{
    m_product = product;
    setProperty("productId", product.id);

    // An empty thumbnail counts as a missing one, and both fall back to the product's image URL.
    m_picture.bind(product.thumbnail && !product.thumbnail->isEmpty() ? *product.thumbnail : product.imageUrl(),
                   m_imageHost);

    const std::optional<qint64> coin = productCardCoinPrice(product);
    m_coin->setVisible(coin.has_value());
    if (coin) {
        m_coin->setText(QStringLiteral("◎ ") + QString::number(*coin));
        // A label outside a layout does not resize itself to a new text, and placeOverlays needs
        // the discount's final width to align it at the right.
        m_coin->adjustSize();
    }
    const std::optional<int> discount = productCardDiscountPercent(product);
    m_discount->setVisible(discount.has_value());
    if (discount) {
        m_discount->setText(QStringLiteral("-%1%").arg(*discount));
        m_discount->adjustSize();
    }
    m_priceText = productCardPriceText(product);
    // The compare-at price is read only when there is a discount, which relies on
    // productCardDiscountPercent giving none for a product without that price.
    m_compareAtText = discount ? productCardMoney(*product.compareAtPrice) : QString();
    const bool hasCode = product.hsCode && !product.hsCode->isEmpty();
    m_codeText = hasCode ? QStringLiteral("Code: ") + *product.hsCode : QString();
    m_ratingText = QStringLiteral("★ ") + productCardRatingText(product);
    // Without stock in the answer (a photo search's) no figure is shown rather than a wrong one.
    const qint64 stock = productCardStockTotal(product);
    m_stockText = product.inventories ? QStringLiteral("Stock: ") + QString::number(stock) : QString();
    // Zero and negative totals both turn the figure to the error colour, but only when inventories
    // are present.
    m_stockEmpty = product.inventories && stock <= 0;
    // Comes after the texts are set and the picture is bound, because it uses the labels' widths
    // and the current picture widget.
    placeOverlays();
    redraw();
}

void ProductGridCard::placeOverlays()
{
    const int side = width();
    m_imageHost->setGeometry(kGridCardBorder, kGridCardBorder, std::max(1, side - 2 * kGridCardBorder), side);
    // The empty picture keeps its own size, centred on the grey square.
    QWidget *picture = m_picture.widget();
    // At width 200 the empty picture sits at 60, 60. Before a product is bound there may be no
    // picture at all, which the second test allows for.
    if (qobject_cast<NoImage *>(picture))
        picture->setGeometry((side - kGridCardEmptySide) / 2, (side - kGridCardEmptySide) / 2, kGridCardEmptySide,
                             kGridCardEmptySide);
    else if (picture)
        picture->setGeometry(0, 0, side, side);
    m_coin->move(6, 6);
    m_discount->move(side - m_discount->width() - 6, 6);
    m_label->move(side - m_label->width() - 6, side - m_label->height() - 6);
    // A child added to the holder later stacks above its older siblings, so the controls are
    // raised again over a newly bound picture.
    m_label->raise();
    m_coin->raise();
    m_discount->raise();
}

void ProductGridCard::paintCard(QPainter &p) const
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    const ProductGridCardLayout l = layoutFor(m_product, width(), font());
    p.setRenderHint(QPainter::Antialiasing);

    // The frame, then the grey square with the frame's upper corners.
    paintProductCardFrame(p, rect(), kGridCardBorder, scheme.outlineVariant, scheme.surface);
    const QRectF host(m_imageHost->geometry());
    QPainterPath square;
    // The rounded square and the plain rectangle over its lower half overlap. Winding fill joins
    // them into one shape, round above and square below; the default odd-even rule would leave the
    // overlap unpainted.
    square.setFillRule(Qt::WindingFill);
    square.addRoundedRect(host, kGridCardRadius, kGridCardRadius);
    square.addRect(host.adjusted(0, host.height() / 2, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(scheme.surfaceContainerHigh);
    p.drawPath(square.simplified());

    const QColor text = palette().color(QPalette::WindowText);
    p.setFont(font());
    p.setPen(text);
    p.save();
    // Word wrap may yield more than two lines; the clip cuts the rest off before it reaches the
    // price.
    p.setClipRect(l.name);
    p.drawText(l.name, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_product.name);
    p.restore();

    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(scheme.primary);
    // Measured in bold, as it is drawn, so the struck price can start 6 px after the price's real
    // end.
    const int priceWidth = std::min(l.price.width(), QFontMetrics(bold).horizontalAdvance(m_priceText));
    p.drawText(QRect(l.price.left(), l.price.top(), priceWidth, l.price.height()), Qt::AlignLeft | Qt::AlignVCenter,
               m_priceText);
    if (!m_compareAtText.isEmpty()) {
        QFont struck = font();
        struck.setStrikeOut(true);
        p.setFont(struck);
        p.setPen(text);
        p.drawText(l.price.adjusted(priceWidth + 6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m_compareAtText);
    }

    if (!l.code.isEmpty()) {
        const QFont pill = productCardPillFont(font());
        // The pill is as wide as its code but stops at the text column's edge.
        const QRect pillRect(l.code.topLeft(),
                             QSize(std::min(l.code.width(), productCardPillSize(m_codeText, pill).width()), l.code.height()));
        paintProductCardPill(p, pillRect, m_codeText, shiftColor(scheme.primaryContainer, 0.06),
                             scheme.onPrimaryContainer, pill);
    }

    p.setFont(font());
    p.setPen(text);
    // The stock keeps its place at the right; the rating gives way (elided) rather than running into it.
    const QFontMetrics metrics(font());
    // The extra 8 px is the gap to the rating: with 182 px of room and a 60 px stock text, the
    // rating gets 114. Without a stock text it gets the full line.
    const int stockWidth = m_stockText.isEmpty() ? 0 : metrics.horizontalAdvance(m_stockText) + 8;
    p.drawText(l.bottom.adjusted(0, 0, -stockWidth, 0), Qt::AlignLeft | Qt::AlignVCenter,
               metrics.elidedText(m_ratingText, Qt::ElideRight, std::max(0, l.bottom.width() - stockWidth)));
    p.setPen(m_stockEmpty ? scheme.error : scheme.onSurface);
    p.drawText(l.bottom, Qt::AlignRight | Qt::AlignVCenter, m_stockText);
}

QString ProductGridCard::toolTipAt(const QPoint &pos) const
{
    // The name's tip, as its label had; elsewhere on the tile none.
    return layoutFor(m_product, width(), font()).name.contains(pos) ? m_product.name : QString();
}

// Only the child widgets need moving here, since paintCard works out the text places from the
// width itself.
void ProductGridCard::resizeEvent(QResizeEvent *event)
{
    DrawnProductCard::resizeEvent(event);
    placeOverlays();
}

} // namespace zv
