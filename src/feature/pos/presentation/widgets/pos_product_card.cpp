#include "feature/pos/presentation/widgets/pos_product_card.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "shared/widgets/app_network_image.h"

#include <QContextMenuEvent>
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

constexpr int kPad = 8;
constexpr int kGapAfterImage = 8;
constexpr int kGapAfterName = 4;
constexpr int kPriceRow = 22;
constexpr int kVariantRow = 20;
constexpr int kButton = 28;
constexpr int kGapBeforeButton = 8;

int imageSide(int width)
{
    return std::max(0, width - 2 * kPad);
}

int nameLines(const PosProductEntity &product, int width, const QFontMetrics &metrics)
{
    // Two lines at most: anything wider than one line takes both.
    return metrics.horizontalAdvance(product.name) <= width - 2 * kPad ? 1 : 2;
}

void drawPill(QPainter &p, const QRectF &rect, const QString &text, const QColor &bg, const QColor &fg, int pixelSize,
              qreal radius = 6)
{
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(rect, radius, radius);
    QFont font = p.font();
    font.setPixelSize(pixelSize);
    font.setBold(true);
    p.setFont(font);
    p.setPen(fg);
    p.drawText(rect, Qt::AlignCenter, text);
}

QRectF pillRect(const QFont &base, int pixelSize, const QString &text, QPointF topLeft)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setBold(true);
    const QFontMetrics metrics(font);
    return QRectF(topLeft, QSizeF(metrics.horizontalAdvance(text) + 12, metrics.height() + 4));
}

} // namespace

bool posProductCanBeSold(const PosProductEntity &product)
{
    if (product.variants.isEmpty())
        return product.stockQty > 0;
    return std::any_of(product.variants.begin(), product.variants.end(),
                       [](const PosVariantEntity &variant) { return variant.stockQty > 0; });
}

QString formatPosUsd(double amount)
{
    return QLocale(Translator::instance().language()).toCurrencyString(amount, QStringLiteral("$"), 2);
}

QString posPriceDisplay(const PosProductEntity &product)
{
    if (product.variants.isEmpty())
        return formatPosUsd(money::dollarsFromCents(product.priceCents));
    const auto [low, high] = std::minmax_element(product.variants.begin(), product.variants.end(),
                                                 [](const PosVariantEntity &a, const PosVariantEntity &b) {
                                                     return a.priceCents < b.priceCents;
                                                 });
    if (low->priceCents == high->priceCents)
        return formatPosUsd(money::dollarsFromCents(low->priceCents));
    return formatPosUsd(money::dollarsFromCents(low->priceCents)) + QStringLiteral(" - ")
           + formatPosUsd(money::dollarsFromCents(high->priceCents));
}

PosProductCard::PosProductCard(QWidget *parent) : QWidget(parent), m_pressTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("posProductCard"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setCursor(Qt::PointingHandCursor);
    m_pressTimer->setSingleShot(true);
    m_pressTimer->setInterval(longPressMs);
    connect(m_pressTimer, &QTimer::timeout, this, [this] {
        m_longPressFired = true;
        Q_EMIT longPressed();
    });
}

PosProductCard::~PosProductCard() = default;

QFont PosProductCard::nameFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    return font;
}

int PosProductCard::heightFor(const PosProductEntity &product, int width, const QFontMetrics &nameMetrics)
{
    const bool outOfStock = !posProductCanBeSold(product);
    int height = kPad + imageSide(width) + kGapAfterImage;
    height += nameLines(product, width, nameMetrics) * nameMetrics.lineSpacing() + kGapAfterName;
    height += kPriceRow;
    if (product.hasVariants && !outOfStock)
        height += kVariantRow;
    if (!outOfStock)
        height += kGapBeforeButton + kButton;
    return height + kPad;
}

void PosProductCard::setProduct(const PosProductEntity &product, qint64 cartCount, std::function<void()> onTap)
{
    m_product = product;
    m_cartCount = cartCount;
    m_outOfStock = !onTap;
    m_onTap = std::move(onTap);
    m_price = posPriceDisplay(product);
    setCursor(m_outOfStock ? Qt::ArrowCursor : Qt::PointingHandCursor);
    const QString url = product.imageUrl.value_or(QString());
    if (url != m_imageUrl) {
        m_imageUrl = url;
        delete m_image;
        m_image = nullptr;
        if (!url.isEmpty()) {
            m_image = new AppNetworkImage(url, std::nullopt, std::nullopt, ImageFit::cover, nullptr, nullptr, this);
            m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_image->show();
        }
    }
    placeImage();
    m_cache = QPixmap();
    update();
}

QString PosProductCard::badgeText() const
{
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
    if (m_cache.isNull() || m_cache.size() != size() * ratio) {
        m_cache = QPixmap(size() * ratio);
        m_cache.setDevicePixelRatio(ratio);
        m_cache.fill(Qt::transparent);
        QPainter cachePainter(&m_cache);
        paintCard(cachePainter);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_cache);
}

void PosProductCard::paintCard(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = AppTheme::current().scheme();
    const bool inCart = isInCart();
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);

    // Frame: primary border and tint while the product is in the cart.
    p.setPen(QPen(inCart ? withOpacity(scheme.primary, 0.55) : withOpacity(scheme.outline, 0.5), inCart ? 1.5 : 1.0));
    p.setBrush(scheme.surface);
    p.drawRoundedRect(frame, 12, 12);

    const int side = imageSide(width());
    const QRectF image(kPad, kPad, side, side);
    if (!m_image) {
        p.setPen(Qt::NoPen);
        p.setBrush(scheme.surfaceContainerHigh);
        p.drawRoundedRect(image, 8, 8);
        QFont glyph = font();
        glyph.setPixelSize(std::max(12, side / 4));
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
        const QRectF pill = pillRect(font(), 9, badge, image.topLeft() + QPointF(7, 7));
        if (m_outOfStock)
            drawPill(p, pill, badge, scheme.error, scheme.onError, 9);
        else
            drawPill(p, pill, badge, scheme.tertiary, scheme.onTertiary, 9);
    }

    // Name, two lines at most.
    int y = kPad + side + kGapAfterImage;
    const QFont nameFontValue = nameFont(font());
    const QFontMetrics nameMetrics(nameFontValue);
    const int lines = nameLines(m_product, width(), nameMetrics);
    p.setFont(nameFontValue);
    p.setPen(m_outOfStock ? withOpacity(scheme.onSurface, 0.4) : scheme.onSurface);
    const int textWidth = width() - 2 * kPad;
    if (lines == 1) {
        p.drawText(QRect(kPad, y, textWidth, nameMetrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
                   m_product.name);
    } else {
        QTextLayout layout(m_product.name, nameFontValue);
        layout.beginLayout();
        QTextLine first = layout.createLine();
        first.setLineWidth(textWidth);
        layout.endLayout();
        const int firstLength = first.isValid() ? first.textLength() : int(m_product.name.size());
        p.drawText(QRect(kPad, y, textWidth, nameMetrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
                   m_product.name.left(firstLength));
        const QString rest = nameMetrics.elidedText(m_product.name.mid(firstLength).trimmed(), Qt::ElideRight, textWidth);
        p.drawText(QRect(kPad, y + nameMetrics.lineSpacing(), textWidth, nameMetrics.lineSpacing()),
                   Qt::AlignLeft | Qt::AlignVCenter, rest);
    }
    y += lines * nameMetrics.lineSpacing() + kGapAfterName;

    // Price and stock.
    QFont priceFont = font();
    priceFont.setPixelSize(14);
    priceFont.setBold(true);
    p.setFont(priceFont);
    p.setPen(m_outOfStock ? withOpacity(scheme.primary, 0.3) : scheme.primary);
    p.drawText(QRect(kPad, y, textWidth, kPriceRow), Qt::AlignLeft | Qt::AlignVCenter, m_price);
    if (!m_outOfStock) {
        const QString stock = stockText();
        QRectF pill = pillRect(font(), 10, stock, QPointF(0, 0));
        pill.moveTopRight(QPointF(width() - kPad, y + (kPriceRow - pill.height()) / 2));
        if (m_product.stockQty <= 0)
            drawPill(p, pill, stock, scheme.errorContainer, scheme.onErrorContainer, 10);
        else if (m_product.stockQty <= 4)
            drawPill(p, pill, stock, scheme.tertiaryContainer, scheme.onTertiaryContainer, 10);
        else
            drawPill(p, pill, stock, scheme.surfaceContainerHigh, scheme.onSurfaceVariant, 10);
    }
    y += kPriceRow;

    const QString hint = variantHintText();
    if (!hint.isEmpty()) {
        QFont hintFont = font();
        hintFont.setPixelSize(11);
        p.setFont(hintFont);
        p.setPen(scheme.onSurfaceVariant);
        p.drawText(QRect(kPad, y, textWidth, kVariantRow), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("\u2637 ") + hint);
        y += kVariantRow;
    }

    if (!m_outOfStock) {
        y += kGapBeforeButton;
        const QRectF button(kPad, y, textWidth, kButton);
        QFont buttonFont = font();
        buttonFont.setPixelSize(12);
        buttonFont.setBold(true);
        if (m_cartCount == 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(scheme.primary);
            p.drawRoundedRect(button, 8, 8);
            p.setFont(buttonFont);
            p.setPen(Qt::white);
            p.drawText(button, Qt::AlignCenter, QStringLiteral("+ ") + buttonText());
        } else {
            p.setPen(QPen(scheme.primary, 1.2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(button.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
            const QString count = QString::number(m_cartCount);
            QFont badgeFont = buttonFont;
            badgeFont.setPixelSize(11);
            const QFontMetrics badgeMetrics(badgeFont);
            const qreal badgeWidth = std::max<qreal>(20, badgeMetrics.horizontalAdvance(count) + 10);
            p.setFont(buttonFont);
            const QString label = QStringLiteral("+ ") + buttonText();
            const qreal labelWidth = QFontMetrics(buttonFont).horizontalAdvance(label);
            const qreal start = button.center().x() - (badgeWidth + 6 + labelWidth) / 2;
            const QRectF badgeRect(start, button.center().y() - 10, badgeWidth, 20);
            p.setPen(Qt::NoPen);
            p.setBrush(scheme.primary);
            p.drawRoundedRect(badgeRect, 10, 10);
            p.setFont(badgeFont);
            p.setPen(Qt::white);
            p.drawText(badgeRect, Qt::AlignCenter, count);
            p.setFont(buttonFont);
            p.setPen(scheme.primary);
            p.drawText(QRectF(badgeRect.right() + 6, button.top(), labelWidth + 2, button.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, label);
        }
    }
}

void PosProductCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_longPressFired = false;
        m_pressTimer->start();
    }
    QWidget::mousePressEvent(event);
}

void PosProductCard::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasPressed = m_pressTimer->isActive();
    m_pressTimer->stop();
    if (event->button() == Qt::LeftButton && wasPressed && !m_longPressFired && rect().contains(event->pos())
        && m_onTap)
        m_onTap();
    QWidget::mouseReleaseEvent(event);
}

void PosProductCard::contextMenuEvent(QContextMenuEvent *event)
{
    // A right click is the desktop's long press.
    m_pressTimer->stop();
    event->accept();
    Q_EMIT longPressed();
}

} // namespace zv
