/*
 * Shows one product as a row of fixed height: a thumbnail, then a column with name and status
 * pills, code and rating, and prices with stock and label button. setProduct stores the texts,
 * colours and selection, and placeParts measures them into m_layout, which paintCard and toolTipAt
 * read without measuring again. Anything that changes a text, the selection or the width therefore
 * has to go through placeParts before the next drawing. The picture, discount and label button are
 * real widgets; the rest is painted. The pill style sheet defined here also serves the grid tile's
 * overlay labels.
 */
#include "feature/product/presentation/widgets/product_list_card.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/product/presentation/widgets/product_card_format.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

namespace zv {

namespace {

// One side for the thumbnail holder, the picture in it and the place left for it in the row.
constexpr int kListCardThumb = 72;
// The row's padding: left, top, right, bottom; the gaps between the parts.
constexpr int kListCardLeft = 12;
// Counted inside the frame and used both above and below the column.
constexpr int kListCardTop = 10;
constexpr int kListCardRight = 8;
// Between the thumbnail and the text column.
constexpr int kListCardGap = 12;
// Between the column's three rows, so it is taken off the height twice.
constexpr int kListCardLineGap = 4;
// Between neighbouring pills, and also between the name and the pills and before the label button.
constexpr int kListCardPillGap = 6;
// Between the code and the rating.
constexpr int kListCardDetailGap = 8;
// Fixed colours, so the coin pill looks the same whatever scheme is current.
const QColor kListCardCoinBackground(0xFFFFF8E1);
const QColor kListCardCoinText(0xFF8D6E00);

// Gives a pill a faint background in its own text colour: 0.12 * 255 = 30.6, cut to an alpha of
// 30.
QColor listCardPale(QColor color)
{
    // As a style sheet reads "rgba(..., 0.12)".
    color.setAlpha(int(0.12 * 255));
    return color;
}

// A one-line text's width as a label measures it.
int listCardTextWidth(const QFont &font, const QString &text)
{
    // The large box only gives the text room; without a wrap flag a long text is not folded at its
    // edge, and the result is the text's own width.
    return QFontMetrics(font).boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft, text).width();
}

QFont listCardBold(QFont font)
{
    font.setBold(true);
    return font;
}

QFont listCardStruck(QFont font)
{
    font.setStrikeOut(true);
    return font;
}

} // namespace

QString productCardPillStyle(const QColor &background, const QColor &foreground)
{
    // The background keeps its alpha, written as a fraction from 0 to 1, while name() gives the
    // foreground as #rrggbb without any alpha.
    return QStringLiteral("QLabel { background: rgba(%1,%2,%3,%4); color: %5; border-radius: 8px; padding: 1px 8px; "
                          "font-size: 11px; font-weight: 600; }")
        .arg(background.red())
        .arg(background.green())
        .arg(background.blue())
        .arg(background.alphaF())
        .arg(foreground.name());
}

ProductListCard::ProductListCard(QWidget *parent)
    : DrawnProductCard(parent), m_picture({.side = kListCardThumb, .emptySide = kListCardThumb, .emptyGlyph = 24})
{
    setObjectName(QStringLiteral("productListCard"));
    const ColorScheme &scheme = AppTheme::current().scheme();

    m_thumbHost = new QWidget(this);
    m_thumbHost->setFixedSize(kListCardThumb, kListCardThumb);
    // Over the picture, so a widget of its own; its look is set once.
    m_discount = plainLabel(m_thumbHost);
    m_discount->setObjectName(QStringLiteral("productCardDiscount"));
    m_discount->setStyleSheet(productCardPillStyle(scheme.errorContainer, scheme.onErrorContainer));
    // Stays hidden until setProduct finds a discount.
    m_discount->hide();
    m_label = new QToolButton(this);
    m_label->setObjectName(QStringLiteral("productCardLabel"));
    m_label->setAutoRaise(true);
    m_label->setIcon(SvgIcon::icon(QStringLiteral("label"), scheme.primary, 20));
    m_label->setToolTip(t("product.list.print_label_tooltip"));
    connect(m_label, &QToolButton::clicked, this, &ProductListCard::labelRequested);
}

// Selection is passed with the product because it widens the frame from 1 to 2 px and so shifts
// each part; both are stored before placeParts runs.
void ProductListCard::setProduct(const Product &product, bool selected)
{
    m_product = product;
    m_selected = selected;
    setProperty("productId", product.id);
    setProperty("selected", selected);

    // The geometry is set only when bind reports true; the thumbnail's size is fixed, so resizing
    // the row never has to touch it.
    if (m_picture.bind(product.thumbnail.value_or(QString()), m_thumbHost))
        m_picture.widget()->setGeometry(0, 0, kListCardThumb, kListCardThumb);
    m_picture.widget()->setProperty("heroTag", QString(QStringLiteral("product_image_") + product.id));

    const std::optional<int> discount = productCardDiscountPercent(product);
    m_discount->setVisible(discount.has_value());
    if (discount) {
        m_discount->setText(QStringLiteral("-%1%").arg(*discount));
        m_discount->adjustSize();
        // Needs the width adjustSize has just set, to put the badge flush with the thumbnail's
        // right edge.
        m_discount->move(kListCardThumb - m_discount->width(), 0);
        // Puts the badge back on top in case bind has added a new picture widget to the holder.
        m_discount->raise();
    }

    m_statusText = t(productCardStatusKey(product.status));
    m_statusColour = productCardStatusColor(product.status);
    // A draft shows no e-commerce pill even if it has such a status. The empty text is what tells
    // placeParts to leave the pill out.
    const bool showEcommerce = product.ecommerceStatus && product.status != ProductStatus::draft;
    m_ecommerceText = showEcommerce ? t(productCardEcommerceKey(*product.ecommerceStatus)) : QString();
    m_ecommerceColour = showEcommerce ? productCardEcommerceColor(*product.ecommerceStatus) : QColor();
    const bool hasCode = product.hsCode && !product.hsCode->isEmpty();
    m_codeText = hasCode ? QStringLiteral("Code: ") + *product.hsCode : QString();
    m_ratingText = QStringLiteral("★ ") + productCardRatingText(product);
    m_priceText = productCardPriceText(product);
    const std::optional<qint64> coin = productCardCoinPrice(product);
    m_coinText = coin ? QStringLiteral("◎ ") + QString::number(*coin) : QString();
    // Reads the compare-at price only with a discount present, relying on
    // productCardDiscountPercent to give none without that price.
    m_compareAtText = discount ? productCardMoney(*product.compareAtPrice) : QString();
    m_stock = StockBadge(productCardStockTotal(product), productCardReservedTotal(product));
    // Kept apart from the badge, so a product without inventories shows no stock instead of a
    // total of zero.
    m_stockKnown = product.inventories.has_value();
    // Has to follow all the texts above, since it measures them, and come before the redraw, which
    // uses the places.
    placeParts();
    redraw();
}

void ProductListCard::placeParts()
{
    // The places the row's labels took in their rows of a column beside the thumbnail: the
    // price row keeps its height, the name's and the detail's rows share the rest evenly unless
    // a two-line name needs more.
    const QFont base = font();
    const QFont pill = productCardPillFont(base);
    const QFontMetrics metrics(base);
    // With the 1 px frame the column starts at x 97 (1 + 12 + 72 + 12); when selected it starts at
    // 98 and is 2 px less high.
    const int border = m_selected ? 2 : 1;
    const int columnLeft = border + kListCardLeft + kListCardThumb + kListCardGap;
    const int columnRight = width() - border - kListCardRight;
    const int columnTop = border + kListCardTop;
    const int columnHeight = rowHeight - 2 * (border + kListCardTop);
    const int columnWidth = std::max(1, columnRight - columnLeft);
    ProductListCardLayout l;
    l.thumb = QRect(border + kListCardLeft, columnTop + (columnHeight - kListCardThumb) / 2, kListCardThumb,
                    kListCardThumb);

    const QSize status = productCardPillSize(m_statusText, pill);
    // An invalid size stands for no pill. Its height of -1 does no harm in the maximum below, and
    // isValid() guards its width.
    const QSize ecommerce = m_ecommerceText.isEmpty() ? QSize() : productCardPillSize(m_ecommerceText, pill);
    const int pillsWidth = status.width() + (ecommerce.isValid() ? kListCardPillGap + ecommerce.width() : 0);
    const int nameWidth = std::max(1, columnWidth - kListCardPillGap - pillsWidth);
    const int nameMax = metrics.lineSpacing() * 2 + 2;
    // The height the bold name would take when wrapped beside the pills. The name gets what the
    // pills leave, so their widths are worked out first.
    const int nameHint =
        QFontMetrics(listCardBold(base)).boundingRect(QRect(0, 0, nameWidth, 2000), Qt::AlignLeft | Qt::TextWordWrap,
                                                      m_product.name).height();
    const int titleHint = std::max({std::min(nameHint, nameMax), status.height(), ecommerce.height()});

    const QSize labelSize = m_label->sizeHint();
    // The tallest of a pill, a text line and the button, so the button can be centred in the row
    // without a negative offset.
    const int priceHeight = std::max({status.height(), metrics.height(), labelSize.height()});
    const int shared = columnHeight - 2 * kListCardLineGap - priceHeight;
    // Starts from an even split, gives the title more if its content needs it, but always leaves
    // the detail row one text line. With 60 px shared, a 20 px line and a 42 px name, the title
    // starts at 30 and asks for 42; the detail row would get 18, is lifted to 20, and the title
    // ends at 40.
    int title = std::min((shared + 1) / 2, nameMax);
    if (titleHint > title)
        title = titleHint;
    const int detail = std::max(metrics.height(), shared - title);
    title = shared - detail;

    l.name = QRect(columnLeft, columnTop, nameWidth, title);
    // The pills are placed from the right edge inwards: e-commerce first if present, then the
    // status to its left, so the status moves to the edge when it is alone.
    int x = columnRight;
    if (ecommerce.isValid()) {
        x -= ecommerce.width();
        l.ecommerce = QRect(QPoint(x, columnTop), QSize(ecommerce.width(), std::min(title, ecommerce.height())));
        x -= kListCardPillGap;
    }
    l.status = QRect(QPoint(x - status.width(), columnTop), QSize(status.width(), std::min(title, status.height())));

    const int detailTop = columnTop + title + kListCardLineGap;
    x = columnLeft;
    if (!m_codeText.isEmpty()) {
        l.code = QRect(x, detailTop, listCardTextWidth(base, m_codeText), detail);
        // QRect::right() is the last pixel inside, so 1 is added to get the first one after it;
        // the price row below does the same.
        x = l.code.right() + 1 + kListCardDetailGap;
    }
    l.rating = QRect(x, detailTop, listCardTextWidth(base, m_ratingText), detail);

    const int priceTop = detailTop + detail + kListCardLineGap;
    l.price = QRect(columnLeft, priceTop, productCardPillSize(m_priceText, pill).width(), priceHeight);
    // From here x is the end of the last price part placed. Missing parts leave it alone, so the
    // following ones close up.
    x = l.price.right() + 1;
    if (!m_coinText.isEmpty()) {
        l.coin = QRect(x + kListCardPillGap, priceTop, productCardPillSize(m_coinText, pill).width(), priceHeight);
        x = l.coin.right() + 1;
    }
    if (!m_compareAtText.isEmpty()) {
        l.compareAt = QRect(x + kListCardPillGap, priceTop, listCardTextWidth(listCardStruck(base), m_compareAtText),
                            priceHeight);
        x = l.compareAt.right() + 1;
    }
    l.label = QRect(QPoint(columnRight - labelSize.width(), priceTop + (priceHeight - labelSize.height()) / 2),
                    labelSize);
    // The stock keeps to the right; squeezed when the prices reach it.
    const int stockRight = l.label.left() - kListCardPillGap;
    // The badge starts far enough left for its full width, but not before the prices end. With its
    // right edge at 554 and a width of 100 it starts at 454; if the prices end at 470 it starts at
    // 476 and gets 78 px. With no room left the width is 0 and paintCard skips it.
    const int stockLeft = std::max(x + kListCardPillGap, stockRight - m_stock.width(base));
    l.stock = m_stockKnown ? QRect(stockLeft, priceTop + (priceHeight - metrics.height()) / 2,
                                   std::max(0, stockRight - stockLeft), metrics.height())
                           : QRect();

    m_layout = l;
    // The thumbnail holder and the button are widgets, so they are moved here instead of being
    // drawn at their places.
    m_thumbHost->move(l.thumb.topLeft());
    m_label->setGeometry(l.label);
}

void ProductListCard::paintCard(QPainter &p) const
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    const ProductListCardLayout &l = m_layout;
    const QFont base = font();
    const QFont pill = productCardPillFont(base);
    const QColor text = palette().color(QPalette::WindowText);
    paintProductCardFrame(p, rect(), m_selected ? 2 : 1, m_selected ? scheme.primary : scheme.outlineVariant,
                          scheme.surface);

    p.save();
    // A name that wraps to more lines than the title row holds is cut here instead of running into
    // the rows around it; restore() then lifts the clip for the pills.
    p.setClipRect(l.name);
    p.setFont(listCardBold(base));
    p.setPen(text);
    p.drawText(l.name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_product.name);
    p.restore();
    paintProductCardPill(p, l.status, m_statusText, listCardPale(m_statusColour), m_statusColour, pill);
    // The optional parts are drawn only if placeParts gave them a place; the status, rating and
    // price are always drawn.
    if (!l.ecommerce.isEmpty())
        paintProductCardPill(p, l.ecommerce, m_ecommerceText, listCardPale(m_ecommerceColour), m_ecommerceColour,
                             pill);

    p.setFont(base);
    p.setPen(text);
    if (!l.code.isEmpty())
        p.drawText(l.code, Qt::AlignLeft | Qt::AlignVCenter, m_codeText);
    p.drawText(l.rating, Qt::AlignLeft | Qt::AlignVCenter, m_ratingText);

    paintProductCardPill(p, l.price, m_priceText, scheme.primaryContainer, scheme.onPrimaryContainer, pill);
    if (!l.coin.isEmpty())
        paintProductCardPill(p, l.coin, m_coinText, kListCardCoinBackground, kListCardCoinText, pill);
    if (!l.compareAt.isEmpty()) {
        // The same struck font that placeParts measured with, so the text fits its rectangle.
        p.setFont(listCardStruck(base));
        p.setPen(scheme.onSurfaceVariant);
        p.drawText(l.compareAt, Qt::AlignLeft | Qt::AlignVCenter, m_compareAtText);
    }
    if (!l.stock.isEmpty())
        m_stock.paint(p, l.stock, base, text);
}

QString ProductListCard::toolTipAt(const QPoint &pos) const
{
    if (m_layout.name.contains(pos))
        return m_product.name;
    // Gives the stock's full text even when the badge is squeezed. An empty stock rectangle
    // contains no point, so unknown stock has no tip.
    if (m_layout.stock.contains(pos))
        return m_stock.text();
    return {};
}

// The right-hand parts and the name's wrapping depend on the width, so the stored layout is worked
// out again from the texts already set.
void ProductListCard::resizeEvent(QResizeEvent *event)
{
    DrawnProductCard::resizeEvent(event);
    placeParts();
}

} // namespace zv
