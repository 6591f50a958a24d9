#include "feature/product/presentation/widgets/product_grid_card.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/color_shift.h"
#include "feature/product/presentation/widgets/product_card_format.h"
#include "feature/product/presentation/widgets/product_list_card.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/svg_icon.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv {

namespace {

constexpr int kGridCardPadding = 8;
constexpr int kGridCardLine = 22;
constexpr int kGridCardCodeLine = 24;

QLabel *gridCardLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

} // namespace

ProductGridCard::ProductGridCard(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("productGridCard"));
    setCursor(Qt::PointingHandCursor);
    const ColorScheme &scheme = AppTheme::current().scheme();
    setStyleSheet(QStringLiteral("#productGridCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(scheme.surface.name(), scheme.outlineVariant.name()));

    m_imageHost = new QWidget(this);
    m_imageHost->setObjectName(QStringLiteral("productGridImage"));
    m_imageHost->setAttribute(Qt::WA_StyledBackground);
    m_imageHost->setStyleSheet(QStringLiteral("#productGridImage { background: %1; border-top-left-radius: 12px; "
                                              "border-top-right-radius: 12px; }")
                                   .arg(scheme.surfaceContainerHigh.name()));
    m_coin = gridCardLabel(QStringLiteral("productCardCoin"), m_imageHost);
    m_coin->setStyleSheet(productCardPillStyle(scheme.tertiaryContainer, scheme.onTertiaryContainer));
    m_discount = gridCardLabel(QStringLiteral("productCardDiscount"), m_imageHost);
    m_discount->setStyleSheet(productCardPillStyle(scheme.errorContainer, scheme.onErrorContainer));
    m_label = new QToolButton(m_imageHost);
    m_label->setObjectName(QStringLiteral("productCardLabel"));
    m_label->setIcon(SvgIcon::icon(QStringLiteral("label"), scheme.primary, 18));
    m_label->setToolTip(t("product.list.print_label_tooltip"));
    m_label->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 14px; }").arg(scheme.surface.name()));
    m_label->setFixedSize(28, 28);
    connect(m_label, &QToolButton::clicked, this, &ProductGridCard::labelRequested);

    m_name = gridCardLabel(QStringLiteral("productCardName"), this);
    m_name->setWordWrap(true);
    m_name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_price = gridCardLabel(QStringLiteral("productCardPrice"), this);
    QFont bold = m_price->font();
    bold.setBold(true);
    m_price->setFont(bold);
    m_price->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.primary.name()));
    m_compareAt = gridCardLabel(QStringLiteral("productCardCompareAt"), this);
    QFont struck = m_compareAt->font();
    struck.setStrikeOut(true);
    m_compareAt->setFont(struck);
    m_code = gridCardLabel(QStringLiteral("productCardCode"), this);
    m_code->setStyleSheet(productCardPillStyle(shiftColor(scheme.primaryContainer, 0.06), scheme.onPrimaryContainer));
    m_rating = gridCardLabel(QStringLiteral("productCardRating"), this);
    m_stock = gridCardLabel(QStringLiteral("productCardStock"), this);

    auto *price = new QHBoxLayout;
    price->setSpacing(6);
    price->addWidget(m_price);
    price->addWidget(m_compareAt);
    price->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_rating);
    bottom->addStretch();
    bottom->addWidget(m_stock);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, kGridCardPadding);
    column->setSpacing(2);
    column->addWidget(m_imageHost);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(kGridCardPadding, 4, kGridCardPadding, 0);
    texts->setSpacing(2);
    texts->addWidget(m_name);
    texts->addLayout(price);
    texts->addWidget(m_code, 0, Qt::AlignLeft);
    texts->addLayout(bottom);
    column->addLayout(texts);
    column->addStretch();
}

int ProductGridCard::heightFor(const Product &product, int width)
{
    const QFontMetrics metrics(AppTheme::current().font(TextRole::bodyMedium));
    const bool hasCode = product.hsCode && !product.hsCode->isEmpty();
    return width + 4 + metrics.lineSpacing() * 2 + 4 + kGridCardLine + (hasCode ? kGridCardCodeLine : 0)
           + kGridCardLine + kGridCardPadding + 6;
}

void ProductGridCard::setProduct(const Product &product)
{
    m_product = product;
    setProperty("productId", product.id);
    const ColorScheme &scheme = AppTheme::current().scheme();

    // A tile bound again to the same picture keeps it: a new one would load and fade in again.
    const QString url = product.thumbnail && !product.thumbnail->isEmpty() ? *product.thumbnail : product.imageUrl();
    if (!m_image || url != m_imageUrl) {
        delete m_image;
        m_imageUrl = url;
        if (url.isEmpty())
            m_image = new NoImage(80, 28, m_imageHost);
        else
            m_image = new AppNetworkImage(url, std::nullopt, std::nullopt, ImageFit::cover, nullptr, nullptr, m_imageHost);
        m_image->setObjectName(QStringLiteral("productCardThumb"));
        m_image->show();
        m_image->lower();
    }

    const std::optional<qint64> coin = productCardCoinPrice(product);
    m_coin->setVisible(coin.has_value());
    if (coin) {
        m_coin->setText(QStringLiteral("◎ ") + QString::number(*coin));
        m_coin->adjustSize();
    }
    const std::optional<int> discount = productCardDiscountPercent(product);
    m_discount->setVisible(discount.has_value());
    if (discount) {
        m_discount->setText(QStringLiteral("-%1%").arg(*discount));
        m_discount->adjustSize();
    }
    m_name->setText(product.name);
    m_name->setToolTip(product.name);
    m_price->setText(productCardPriceText(product));
    m_compareAt->setVisible(discount.has_value());
    if (discount)
        m_compareAt->setText(productCardMoney(*product.compareAtPrice));
    const bool hasCode = product.hsCode && !product.hsCode->isEmpty();
    m_code->setVisible(hasCode);
    if (hasCode)
        m_code->setText(QStringLiteral("Code: ") + *product.hsCode);
    m_rating->setText(QStringLiteral("★ ") + productCardRatingText(product));
    const qint64 stock = productCardStockTotal(product);
    m_stock->setText(QStringLiteral("Stock: ") + QString::number(stock));
    // Setting a style sheet polishes the label again: only when the colour changes.
    const QString stockStyle = QStringLiteral("color: %1;").arg((stock > 0 ? scheme.onSurface : scheme.error).name());
    if (m_stock->styleSheet() != stockStyle)
        m_stock->setStyleSheet(stockStyle);
    placeOverlays();
}

void ProductGridCard::placeOverlays()
{
    const int side = width();
    m_imageHost->setFixedHeight(side);
    // The empty picture keeps its own size, centred on the grey square.
    if (qobject_cast<NoImage *>(m_image))
        m_image->setGeometry((side - 80) / 2, (side - 80) / 2, 80, 80);
    else if (m_image)
        m_image->setGeometry(0, 0, side, side);
    m_name->setFixedHeight(m_name->fontMetrics().lineSpacing() * 2 + 2);
    m_coin->move(6, 6);
    m_discount->move(side - m_discount->width() - 6, 6);
    m_label->move(side - m_label->width() - 6, side - m_label->height() - 6);
    m_label->raise();
    m_coin->raise();
    m_discount->raise();
}

void ProductGridCard::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    placeOverlays();
}

void ProductGridCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

} // namespace zv
