#include "feature/product/presentation/widgets/product_list_card.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/product/presentation/widgets/product_card_format.h"
#include "feature/product/presentation/widgets/stock_badge.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv {

namespace {

constexpr int kListCardThumb = 72;

QLabel *listCardLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

void listCardSetStyle(QWidget *widget, const QString &style)
{
    if (widget->styleSheet() != style)
        widget->setStyleSheet(style);
}

QColor listCardPale(QColor color)
{
    color.setAlphaF(0.12);
    return color;
}

} // namespace

QString productCardPillStyle(const QColor &background, const QColor &foreground)
{
    return QStringLiteral("QLabel { background: rgba(%1,%2,%3,%4); color: %5; border-radius: 8px; padding: 1px 8px; "
                          "font-size: 11px; font-weight: 600; }")
        .arg(background.red())
        .arg(background.green())
        .arg(background.blue())
        .arg(background.alphaF())
        .arg(foreground.name());
}

ProductListCard::ProductListCard(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("productListCard"));
    setCursor(Qt::PointingHandCursor);
    const ColorScheme &scheme = AppTheme::current().scheme();

    m_thumbHost = new QWidget(this);
    m_thumbHost->setFixedSize(kListCardThumb, kListCardThumb);
    m_discount = listCardLabel(QStringLiteral("productCardDiscount"), m_thumbHost);
    m_discount->setStyleSheet(productCardPillStyle(scheme.errorContainer, scheme.onErrorContainer));

    m_name = listCardLabel(QStringLiteral("productCardName"), this);
    m_name->setWordWrap(true);
    m_name->setMaximumHeight(m_name->fontMetrics().lineSpacing() * 2 + 2);
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    m_status = listCardLabel(QStringLiteral("productCardStatus"), this);
    m_ecommerce = listCardLabel(QStringLiteral("productCardEcommerce"), this);
    m_code = listCardLabel(QStringLiteral("productCardCode"), this);
    m_rating = listCardLabel(QStringLiteral("productCardRating"), this);
    m_price = listCardLabel(QStringLiteral("productCardPrice"), this);
    m_price->setStyleSheet(productCardPillStyle(scheme.primaryContainer, scheme.onPrimaryContainer));
    m_coin = listCardLabel(QStringLiteral("productCardCoin"), this);
    m_coin->setStyleSheet(productCardPillStyle(QColor(0xFFFFF8E1), QColor(0xFF8D6E00)));
    m_compareAt = listCardLabel(QStringLiteral("productCardCompareAt"), this);
    QFont struck = m_compareAt->font();
    struck.setStrikeOut(true);
    m_compareAt->setFont(struck);
    m_compareAt->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
    m_stock = new StockBadge(this);
    m_label = new QToolButton(this);
    m_label->setObjectName(QStringLiteral("productCardLabel"));
    m_label->setAutoRaise(true);
    m_label->setIcon(SvgIcon::icon(QStringLiteral("label"), scheme.primary, 20));
    m_label->setToolTip(t("product.list.print_label_tooltip"));
    connect(m_label, &QToolButton::clicked, this, &ProductListCard::labelRequested);

    auto *title = new QHBoxLayout;
    title->setSpacing(6);
    title->addWidget(m_name, 1);
    title->addWidget(m_status, 0, Qt::AlignTop);
    title->addWidget(m_ecommerce, 0, Qt::AlignTop);
    auto *detail = new QHBoxLayout;
    detail->setSpacing(8);
    detail->addWidget(m_code);
    detail->addWidget(m_rating);
    detail->addStretch();
    auto *price = new QHBoxLayout;
    price->setSpacing(6);
    price->addWidget(m_price);
    price->addWidget(m_coin);
    price->addWidget(m_compareAt);
    price->addStretch();
    price->addWidget(m_stock);
    price->addWidget(m_label);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    column->addLayout(title);
    column->addLayout(detail);
    column->addLayout(price);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 8, 10);
    row->setSpacing(12);
    row->addWidget(m_thumbHost, 0, Qt::AlignVCenter);
    row->addLayout(column, 1);
}

void ProductListCard::setProduct(const Product &product, bool selected)
{
    m_product = product;
    const ColorScheme &scheme = AppTheme::current().scheme();
    setProperty("productId", product.id);
    // A style sheet set again polishes the whole card again: only when its look changes.
    const QString cardStyle = QStringLiteral("#productListCard { background: %1; border: %2px solid %3; border-radius: 12px; }")
                                  .arg(scheme.surface.name())
                                  .arg(selected ? 2 : 1)
                                  .arg(selected ? scheme.primary.name() : scheme.outlineVariant.name());
    if (styleSheet() != cardStyle)
        setStyleSheet(cardStyle);
    setProperty("selected", selected);

    delete m_thumb;
    const QString thumbUrl = product.thumbnail.value_or(QString());
    if (thumbUrl.isEmpty())
        m_thumb = new NoImage(kListCardThumb, 24, m_thumbHost);
    else
        m_thumb = new AppNetworkImage(thumbUrl, kListCardThumb, kListCardThumb, ImageFit::cover, nullptr, nullptr,
                                      m_thumbHost);
    m_thumb->setObjectName(QStringLiteral("productCardThumb"));
    m_thumb->setProperty("heroTag", QString(QStringLiteral("product_image_") + product.id));
    m_thumb->setGeometry(0, 0, kListCardThumb, kListCardThumb);
    m_thumb->show();

    const std::optional<int> discount = productCardDiscountPercent(product);
    m_discount->setVisible(discount.has_value());
    if (discount) {
        m_discount->setText(QStringLiteral("-%1%").arg(*discount));
        m_discount->adjustSize();
        m_discount->move(kListCardThumb - m_discount->width(), 0);
        m_discount->raise();
    }

    m_name->setText(product.name);
    m_name->setToolTip(product.name);
    const QColor statusColor = productCardStatusColor(product.status);
    m_status->setText(t(productCardStatusKey(product.status)));
    listCardSetStyle(m_status, productCardPillStyle(listCardPale(statusColor), statusColor));
    const bool showEcommerce = product.ecommerceStatus && product.status != ProductStatus::draft;
    m_ecommerce->setVisible(showEcommerce);
    if (showEcommerce) {
        const QColor color = productCardEcommerceColor(*product.ecommerceStatus);
        m_ecommerce->setText(t(productCardEcommerceKey(*product.ecommerceStatus)));
        listCardSetStyle(m_ecommerce, productCardPillStyle(listCardPale(color), color));
    }

    const bool hasCode = product.hsCode && !product.hsCode->isEmpty();
    m_code->setVisible(hasCode);
    if (hasCode)
        m_code->setText(QStringLiteral("Code: ") + *product.hsCode);
    m_rating->setText(QStringLiteral("★ ") + productCardRatingText(product));

    m_price->setText(productCardPriceText(product));
    const std::optional<qint64> coin = productCardCoinPrice(product);
    m_coin->setVisible(coin.has_value());
    if (coin)
        m_coin->setText(QStringLiteral("◎ ") + QString::number(*coin));
    m_compareAt->setVisible(discount.has_value());
    if (discount)
        m_compareAt->setText(productCardMoney(*product.compareAtPrice));
    m_stock->setStock(productCardStockTotal(product), productCardReservedTotal(product));
}

void ProductListCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

} // namespace zv
