/*
 * Paints a product as a card and turns mouse input into a tap or a long press. layoutFor computes
 * the rectangles, font sizes and height from the product, cart count, width and font, and
 * paintCard draws into exactly those places, so texts and pixel sizes must agree between the two.
 * setProduct stores the data and drops the cached picture; the next paintEvent renders the card
 * into a pixmap and later paints copy it. A timer frees that pixmap when the card has not been
 * painted for a while.
 */
#include "feature/pos/presentation/widgets/pos_product_card.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "shared/widgets/app_network_image.h"

#include <QContextMenuEvent>
#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>

namespace zv {

namespace {

// These distances feed the layout, and kPad is used again for painting and for placing the image,
// so the card's height follows from them.
constexpr int kPad = 8;
constexpr int kGapAfterImage = 8;
constexpr int kGapAfterName = 4;
constexpr int kPriceRow = 22;
constexpr int kVariantRow = 20;
constexpr int kButton = 28;
constexpr int kGapBeforeButton = 8;
constexpr int kPriceStockGap = 6;
constexpr int kButtonInset = 6;
// Text is not shrunk below this size; what still does not fit is elided when painted.
constexpr int kSmallestPixelSize = 9;

int imageSide(int width)
{
    // The image is square: a card 160 wide gets a side of 144. Widths under 16 give 0 instead of a
    // negative side.
    return std::max(0, width - 2 * kPad);
}

int nameLines(const PosProductEntity &product, int width, const QFontMetrics &metrics)
{
    // Two lines at most: anything wider than one line takes both.
    return metrics.horizontalAdvance(product.name) <= width - 2 * kPad ? 1 : 2;
}

QFont cardFont(const QFont &base, int pixelSize, bool bold = true)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// The pill takes its font family from the painter's current font and leaves the painter's pen,
// brush and font changed, so callers set their own again afterwards.
void drawPill(QPainter &p, const QRectF &rect, const QString &text, const QColor &bg, const QColor &fg, int pixelSize,
              qreal radius = 6)
{
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(rect, radius, radius);
    p.setFont(cardFont(p.font(), pixelSize));
    p.setPen(fg);
    p.drawText(rect, Qt::AlignCenter, text);
}

QSize pillSize(const QFont &base, int pixelSize, const QString &text)
{
    // The text is measured in the same bold font that drawPill uses, so both must be given the
    // same pixel size. The additions leave 6 px at each side and 2 px above and below.
    const QFontMetrics metrics(cardFont(base, pixelSize));
    return QSize(metrics.horizontalAdvance(text) + 12, metrics.height() + 4);
}

// The largest size from `start` down at which `width(size)` is at most `room`.
template <class Width> int fittingPixelSize(int start, int room, Width width)
{
    // The loop stops at the smallest size even when the text is still too wide, so the result does
    // not promise a fit.
    int size = start;
    while (size > kSmallestPixelSize && width(size) > room)
        --size;
    return size;
}

int cartBadgeWidth(const QFont &base, int buttonPixelSize, qint64 count)
{
    // The count is set one pixel smaller than the button's label, and paintCard repeats this
    // formula. The minimum of 20 equals the badge's height, so a single digit gets a round badge.
    const QFontMetrics metrics(cardFont(base, std::max(kSmallestPixelSize, buttonPixelSize - 1)));
    return std::max(20, metrics.horizontalAdvance(QString::number(count)) + 10);
}

} // namespace

bool posProductCanBeSold(const PosProductEntity &product)
{
    // With variants, the product's own stock and price do not count. One variant must have both
    // stock and a readable price: one in stock without a price plus one priced without stock
    // cannot be sold.
    if (product.variants.isEmpty())
        return product.stockQty > 0 && !product.priceUnreadable;
    return std::any_of(product.variants.begin(), product.variants.end(), [](const PosVariantEntity &variant) {
        return variant.stockQty > 0 && !variant.priceUnreadable;
    });
}

bool posPriceUnreadable(const PosProductEntity &product)
{
    if (product.variants.isEmpty())
        return product.priceUnreadable;
    // One readable variant is enough for the product to have a price to show.
    return std::all_of(product.variants.begin(), product.variants.end(),
                       [](const PosVariantEntity &variant) { return variant.priceUnreadable; });
}

QString formatPosUsd(double amount)
{
    return money::usdText(money::centsFromDollars(amount));
}

QString posPriceDisplay(const PosProductEntity &product)
{
    // Never "$0.00" for a price that could not be read: it would read as free.
    if (posPriceUnreadable(product))
        return t("pos.products.price_unreadable_badge");
    if (product.variants.isEmpty())
        return formatPosUsd(money::dollarsFromCents(product.priceCents));
    // The check at the top guarantees at least one readable variant here, so the list is not empty
    // and low and high can be dereferenced.
    QList<PosVariantEntity> priced;
    for (const PosVariantEntity &variant : product.variants)
        if (!variant.priceUnreadable)
            priced.append(variant);
    const auto [low, high] = std::minmax_element(priced.begin(), priced.end(),
                                                 [](const PosVariantEntity &a, const PosVariantEntity &b) {
                                                     return a.priceCents < b.priceCents;
                                                 });
    // Variants at 300 and 300 cents show one price; 250 and 400 show a range from the lower to the
    // higher.
    if (low->priceCents == high->priceCents)
        return formatPosUsd(money::dollarsFromCents(low->priceCents));
    return formatPosUsd(money::dollarsFromCents(low->priceCents)) + QStringLiteral(" - ")
           + formatPosUsd(money::dollarsFromCents(high->priceCents));
}

PosProductCard::PosProductCard(QWidget *parent)
    : QWidget(parent), m_pressTimer(new QTimer(this)), m_cacheRelease(new QTimer(this))
{
    setObjectName(QStringLiteral("posProductCard"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setCursor(Qt::PointingHandCursor);
    m_pressTimer->setSingleShot(true);
    m_pressTimer->setInterval(longPressMs);
    connect(m_pressTimer, &QTimer::timeout, this, [this] {
        // The flag is set before the signal, so it already holds while the signal's receivers run.
        m_longPressFired = true;
        Q_EMIT longPressed();
    });
    // Every paint restarts this timer, so the pixmap goes about 3 seconds after the last one. That
    // costs nothing but a new rendering at the next paint, and the exact moment does not matter,
    // hence the very coarse timer.
    m_cacheRelease->setObjectName(QStringLiteral("posProductCardCacheRelease"));
    m_cacheRelease->setSingleShot(true);
    m_cacheRelease->setTimerType(Qt::VeryCoarseTimer);
    m_cacheRelease->setInterval(3000);
    connect(m_cacheRelease, &QTimer::timeout, this, [this] { m_cache = QPixmap(); });
}

PosProductCard::~PosProductCard() = default;

QFont PosProductCard::nameFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    return font;
}

int PosProductCard::heightFor(const PosProductEntity &product, int width, const QFont &base)
{
    // The count can be passed as 0 because it changes the button's label and badge but not its
    // height.
    return layoutFor(product, 0, width, base).height;
}

// Works downwards with a running y. Parts that do not apply keep an empty rectangle, which
// paintCard tests before drawing the stock pill, the variant hint and the button. At a width of
// 160 the image spans 8 to 152 and the name starts at y = 160.
PosProductCardLayout PosProductCard::layoutFor(const PosProductEntity &product, qint64 cartCount, int width,
                                               const QFont &base)
{
    PosProductCardLayout l;
    const bool outOfStock = !posProductCanBeSold(product);
    const int side = imageSide(width);
    const int textWidth = std::max(0, width - 2 * kPad);
    l.image = QRect(kPad, kPad, side, side);

    // An unreadable price also makes the product unsellable, so it is tested first to show the
    // real reason. badgeText must keep this same order, since its text is drawn into the rectangle
    // measured here.
    QString badge;
    if (posPriceUnreadable(product))
        badge = t("pos.products.price_unreadable_badge");
    else if (outOfStock)
        badge = t("pos.products.out_of_stock_badge");
    else if (product.stockQty >= 1 && product.stockQty <= 4)
        badge = t("pos.products.low_stock_badge");
    if (!badge.isEmpty())
        l.badge = QRect(l.image.topLeft() + QPoint(7, 7), pillSize(base, 9, badge));

    int y = kPad + side + kGapAfterImage;
    const QFontMetrics nameMetrics(nameFont(base));
    l.nameTop = y;
    // The metrics must come from nameFont, in which paintCard draws the name; otherwise the
    // reserved lines and the drawn ones would differ.
    l.nameLines = nameLines(product, width, nameMetrics);
    y += l.nameLines * nameMetrics.lineSpacing() + kGapAfterName;

    const QString price = posPriceDisplay(product);
    l.pricePixelSize = fittingPixelSize(14, textWidth, [&](int size) {
        return QFontMetrics(cardFont(base, size)).horizontalAdvance(price);
    });
    const int priceWidth = QFontMetrics(cardFont(base, l.pricePixelSize)).horizontalAdvance(price);
    l.price = QRect(kPad, y, textWidth, kPriceRow);
    if (!outOfStock) {
        const QString stock = t("pos.products.stock", {{"stockQty", QString::number(product.stockQty)}});
        const QSize pill = pillSize(base, 10, stock);
        // With 144 px of room, a price of 80 and a pill of 50 need 136 and share the row: the
        // price keeps 144 - 50 - 6 = 88 px and the pill ends at the right padding.
        if (priceWidth + kPriceStockGap + pill.width() <= textWidth) {
            l.price.setWidth(textWidth - pill.width() - kPriceStockGap);
            l.stock = QRect(QPoint(width - kPad - pill.width(), y + (kPriceRow - pill.height()) / 2), pill);
        } else {
            // Too narrow for both: the pill goes under the price.
            y += kPriceRow;
            l.stock = QRect(QPoint(kPad, y + 1), pill);
            // The common step below adds a full price row again, so it is subtracted here. An 18
            // px pill changes y by -2, and the two rows together take 22 + 18 + 2 = 42.
            y += pill.height() - kPriceRow + 2;
        }
    }
    y += kPriceRow;

    if (product.hasVariants && !outOfStock) {
        l.variantHint = QRect(kPad, y, textWidth, kVariantRow);
        y += kVariantRow;
    }

    if (!outOfStock) {
        y += kGapBeforeButton;
        l.button = QRect(kPad, y, textWidth, kButton);
        l.buttonLabel = QStringLiteral("+ ") + t(cartCount > 0 ? "pos.products.add_more" : "pos.products.add_to_cart");
        const int room = textWidth - 2 * kButtonInset;
        // The badge and the label both shrink with the font, so their joint width, including the 6
        // px gap, is tested at each size.
        const auto needed = [&](int size) {
            const int label = QFontMetrics(cardFont(base, size)).horizontalAdvance(l.buttonLabel);
            return cartCount > 0 ? cartBadgeWidth(base, size, cartCount) + 6 + label : label;
        };
        l.buttonPixelSize = fittingPixelSize(12, room, needed);
        const int labelWidth =
            std::min(room, QFontMetrics(cardFont(base, l.buttonPixelSize)).horizontalAdvance(l.buttonLabel) + 2);
        const int total = std::min(room, needed(l.buttonPixelSize));
        // Badge and label are centred as one group: a total of 100 px starts 50 px left of the
        // button's centre.
        const int start = l.button.center().x() - total / 2;
        if (cartCount > 0) {
            const int badgeWidth = cartBadgeWidth(base, l.buttonPixelSize, cartCount);
            // In a button 28 high, starting 9 above the centre leaves 4 px above and below the 20
            // px badge.
            l.cartBadge = QRect(start, l.button.center().y() - 9, badgeWidth, 20);
            // QRect::right() is the last pixel inside the rectangle, so 1 is added before the 6 px
            // gap that the width sum already counted.
            l.buttonLabelRect = QRect(l.cartBadge.right() + 1 + 6, l.button.top(), labelWidth, kButton);
        } else {
            l.buttonLabelRect = QRect(start, l.button.top(), labelWidth, kButton);
        }
        y += kButton;
    }
    l.height = y + kPad;
    return l;
}

PosProductCardLayout PosProductCard::currentLayout() const
{
    // The layout is worked out anew from the present width and font, so nothing has to be
    // invalidated when they change.
    return layoutFor(m_product, m_outOfStock ? 0 : m_cartCount, width(), font());
}

void PosProductCard::setProduct(const PosProductEntity &product, qint64 cartCount, std::function<void()> onTap)
{
    m_product = product;
    m_cartCount = cartCount;
    // A missing tap action is what marks the card as not for sale. layoutFor decides from
    // posProductCanBeSold instead, so callers need to leave out the action for just the products
    // that function refuses. The test must precede the move, after which onTap's content is
    // unspecified.
    m_outOfStock = !onTap;
    m_onTap = std::move(onTap);
    m_price = posPriceDisplay(product);
    setCursor(m_outOfStock ? Qt::ArrowCursor : Qt::PointingHandCursor);
    const QString url = product.imageUrl.value_or(QString());
    // The image widget is replaced only for a different address, so a new cart count or stock does
    // not start the picture over.
    if (url != m_imageUrl) {
        m_imageUrl = url;
        delete m_image;
        m_image = nullptr;
        if (!url.isEmpty()) {
            m_image = new AppNetworkImage(url, std::nullopt, std::nullopt, ImageFit::cover, nullptr, nullptr, this);
            // Presses on the picture have to reach the card, which handles both tap and long
            // press.
            m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_image->show();
        }
    }
    placeImage();
    // The cached picture shows the old data and still has the right size, so paintEvent would go
    // on using it if it were not dropped here.
    m_cache = QPixmap();
    update();
}

QString PosProductCard::badgeText() const
{
    if (posPriceUnreadable(m_product))
        return t("pos.products.price_unreadable_badge");
    if (m_outOfStock)
        return t("pos.products.out_of_stock_badge");
    if (m_product.stockQty >= 1 && m_product.stockQty <= 4)
        return t("pos.products.low_stock_badge");
    return {};
}

QString PosProductCard::stockText() const
{
    return m_outOfStock ? QString() : t("pos.products.stock", {{"stockQty", QString::number(m_product.stockQty)}});
}

QString PosProductCard::variantHintText() const
{
    if (!m_product.hasVariants || m_outOfStock)
        return {};
    const auto count = m_product.variants.size();
    // The flag can be set while the list of variants is empty; the hint then uses the wording
    // without a number.
    return count < 1 ? t("pos.products.variants") : tPlural(QStringLiteral("pos.products.variants_count"), count);
}

QString PosProductCard::buttonText() const
{
    if (m_outOfStock)
        return {};
    return t(m_cartCount > 0 ? "pos.products.add_more" : "pos.products.add_to_cart");
}

void PosProductCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_cache = QPixmap();
    placeImage();
}

void PosProductCard::placeImage()
{
    if (m_image) {
        const int side = imageSide(width());
        m_image->setGeometry(kPad, kPad, side, side);
    }
}

void PosProductCard::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels: a card of 160 by 250 at a ratio of 2 needs 320 by 500.
    // Moving to a screen with another ratio therefore renders the card again.
    if (m_cache.isNull() || m_cache.size() != size() * ratio) {
        m_cache = QPixmap(size() * ratio);
        m_cache.setDevicePixelRatio(ratio);
        m_cache.fill(Qt::transparent);
        QPainter cachePainter(&m_cache);
        paintCard(cachePainter);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_cache);
    m_cacheRelease->start();
}

// Draws from back to front, since later parts cover earlier ones. It runs when the cache is
// rebuilt, not on every paint, so a change to what it reads shows up after the cache is dropped.
void PosProductCard::paintCard(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &scheme = theme.scheme();
    const bool inCart = isInCart();
    // The inset of 1 px keeps the frame's stroke, at most 1.5 px wide and centred on the edge,
    // inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    const PosProductCardLayout l = currentLayout();

    // Frame: primary border and tint while the product is in the cart.
    p.setPen(QPen(inCart ? withOpacity(scheme.primary, 0.55) : withOpacity(scheme.outline, 0.5), inCart ? 1.5 : 1.0));
    p.setBrush(scheme.surface);
    p.drawRoundedRect(frame, 12, 12);

    const QRectF image(l.image);
    // Without an image widget a plain tile with a glyph takes its place. The glyph is a quarter of
    // the tile's width, so 36 px for 144, and at least 12.
    if (!m_image) {
        p.setPen(Qt::NoPen);
        p.setBrush(scheme.surfaceContainerHigh);
        p.drawRoundedRect(image, 8, 8);
        QFont glyph = font();
        glyph.setPixelSize(std::max(12, l.image.width() / 4));
        p.setFont(glyph);
        p.setPen(withOpacity(scheme.onSurfaceVariant, 0.6));
        p.drawText(image, Qt::AlignCenter, QStringLiteral("\U0001F4E6"));
    }
    if (inCart) {
        QLinearGradient wash(image.topLeft(), image.bottomLeft());
        wash.setColorAt(0, withOpacity(scheme.primary, 0.0));
        wash.setColorAt(1, withOpacity(scheme.primary, 0.08));
        p.setPen(Qt::NoPen);
        p.setBrush(wash);
        p.drawRoundedRect(image, 8, 8);
    }
    const QString badge = badgeText();
    if (!badge.isEmpty()) {
        // The placeholder may have left its glyph font on the painter, while the badge was
        // measured from the card's own font.
        p.setFont(font());
        if (m_outOfStock)
            drawPill(p, l.badge, badge, scheme.error, scheme.onError, 9);
        else
            drawPill(p, l.badge, badge, scheme.tertiary, scheme.onTertiary, 9);
    }

    // Name, two lines at most.
    int y = l.nameTop;
    const QFont nameFontValue = nameFont(font());
    const QFontMetrics nameMetrics(nameFontValue);
    p.setFont(nameFontValue);
    p.setPen(m_outOfStock ? withOpacity(scheme.onSurface, 0.4) : scheme.onSurface);
    const int textWidth = width() - 2 * kPad;
    if (l.nameLines == 1) {
        p.drawText(QRect(kPad, y, textWidth, nameMetrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
                   m_product.name);
    } else {
        // The text layout is used to find where the first line breaks. What follows is drawn as a
        // second line and elided, so a name of any length stays within the two lines reserved.
        QTextLayout layout(m_product.name, nameFontValue);
        layout.beginLayout();
        QTextLine first = layout.createLine();
        first.setLineWidth(textWidth);
        layout.endLayout();
        const int firstLength = first.isValid() ? first.textLength() : int(m_product.name.size());
        p.drawText(QRect(kPad, y, textWidth, nameMetrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
                   m_product.name.left(firstLength));
        // The first line's length includes the space at the break, and trimming removes further
        // blanks that would indent the second line.
        const QString rest = nameMetrics.elidedText(m_product.name.mid(firstLength).trimmed(), Qt::ElideRight, textWidth);
        p.drawText(QRect(kPad, y + nameMetrics.lineSpacing(), textWidth, nameMetrics.lineSpacing()),
                   Qt::AlignLeft | Qt::AlignVCenter, rest);
    }

    // Price and stock.
    const QColor priceColour = theme.primaryText();
    const QFont priceFont = cardFont(font(), l.pricePixelSize);
    p.setFont(priceFont);
    p.setPen(m_outOfStock ? withOpacity(priceColour, 0.3) : priceColour);
    p.drawText(l.price, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(priceFont).elidedText(m_price, Qt::ElideRight, l.price.width()));
    if (!l.stock.isEmpty()) {
        const QString stock = stockText();
        // The pill uses the product's own stock, while sellability follows the variants, so a card
        // that can be sold may still show 0 or less here. 1 to 4 is the low range, as for the
        // badge.
        if (m_product.stockQty <= 0)
            drawPill(p, l.stock, stock, scheme.errorContainer, scheme.onErrorContainer, 10);
        else if (m_product.stockQty <= 4)
            drawPill(p, l.stock, stock, scheme.tertiaryContainer, scheme.onTertiaryContainer, 10);
        else
            drawPill(p, l.stock, stock, scheme.surfaceContainerHigh, scheme.onSurfaceVariant, 10);
    }

    const QString hint = variantHintText();
    if (!hint.isEmpty() && !l.variantHint.isEmpty()) {
        p.setFont(cardFont(font(), 11, false));
        p.setPen(scheme.onSurfaceVariant);
        p.drawText(l.variantHint, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("\u2637 ") + hint);
    }

    if (!l.button.isEmpty()) {
        const QRectF button(l.button);
        const QFont buttonFont = cardFont(font(), l.buttonPixelSize);
        const QString label =
            QFontMetrics(buttonFont).elidedText(l.buttonLabel, Qt::ElideRight, l.buttonLabelRect.width());
        // An empty cart count gives a filled button. Once the product is in the cart the button is
        // outlined, with the count in a filled badge before the label.
        if (m_cartCount == 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(scheme.primary);
            p.drawRoundedRect(button, 8, 8);
            p.setFont(buttonFont);
            p.setPen(scheme.onPrimary);
            p.drawText(l.buttonLabelRect, Qt::AlignCenter, label);
        } else {
            p.setPen(QPen(scheme.primary, 1.2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(button.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
            p.setPen(Qt::NoPen);
            p.setBrush(scheme.primary);
            p.drawRoundedRect(QRectF(l.cartBadge), 10, 10);
            // This must stay the size used in cartBadgeWidth, or the number would no longer suit
            // its badge.
            p.setFont(cardFont(font(), std::max(kSmallestPixelSize, l.buttonPixelSize - 1)));
            p.setPen(scheme.onPrimary);
            p.drawText(l.cartBadge, Qt::AlignCenter, QString::number(m_cartCount));
            p.setFont(buttonFont);
            p.setPen(priceColour);
            p.drawText(l.buttonLabelRect, Qt::AlignLeft | Qt::AlignVCenter, label);
        }
    }
}

void PosProductCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Each left press starts afresh, so an earlier long press does not block the next tap.
        m_longPressFired = false;
        m_pressTimer->start();
    }
    QWidget::mousePressEvent(event);
}

void PosProductCard::mouseReleaseEvent(QMouseEvent *event)
{
    // The timer still runs only if the press was shorter than longPressMs. It has to be read
    // before stop(); after a long press it is already inactive, so the release does not count as a
    // tap too.
    const bool wasPressed = m_pressTimer->isActive();
    m_pressTimer->stop();
    // Letting go outside the card cancels the tap, and a card without a tap action ignores it.
    if (event->button() == Qt::LeftButton && wasPressed && !m_longPressFired && rect().contains(event->pos())
        && m_onTap)
        m_onTap();
    QWidget::mouseReleaseEvent(event);
}

void PosProductCard::contextMenuEvent(QContextMenuEvent *event)
{
    // A right click is the desktop's long press.
    m_pressTimer->stop();
    // Accepting the event keeps it from passing on to the parent. The timer stopped above would
    // otherwise report a second long press if the left button was also held.
    event->accept();
    Q_EMIT longPressed();
}

} // namespace zv
